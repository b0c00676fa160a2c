// The application's background: title bar, desktop and function-key bar.
#include <string>

#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"

namespace kv {

void FrameVC(const std::string& title) {
  // The bars and the desktop span the screen; the key bar's items keep
  // their columns at its left.
  const std::string blanks(ScreenColumns, ' ');
  Locate(1, 1);
  PrintAttr(blanks, attr::kPanel);
  for (int row = 2; row <= ScreenRows - 1; ++row) {
    Locate(row, 1);
    PrintAttr(blanks, attr::kDesktop);
  }
  Locate(ScreenRows, 1);
  PrintAttr(blanks, attr::kPanel);

  // Key numbers: 1 at column 1, then " 2" at 8, " 3" at 16, ... " 10" at 72.
  int col = 1;
  for (int key = 1; key <= 10; ++key) {
    Locate(ScreenRows, col);
    PrintAttr(key == 1 ? std::string("1") : " " + std::to_string(key),
              attr::kGrey);
    col += key == 1 ? 7 : 8;
  }
  Locate(ScreenRows, 2);
  PrintAttr("Help", attr::kPanel);
  Locate(ScreenRows, 50);
  PrintAttr("Search", attr::kPanel);
  Locate(ScreenRows, 75);
  PrintAttr("Quit", attr::kPanel);

  Locate(1, 1);
  PrintAttr(title, attr::kPanel);
}

}  // namespace kv
