// The application's background: title bar, desktop and function-key bar.
#include <string>

#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"

namespace kv {

void FrameVC(const std::string& title) {
  const std::string blanks(80, ' ');
  Locate(1, 1);
  PrintAttr(blanks, 48);
  for (int row = 2; row <= ScreenRows - 1; ++row) {
    Locate(row, 1);
    PrintAttr(blanks, 16);
  }
  Locate(ScreenRows, 1);
  PrintAttr(blanks, 48);

  // Key numbers: 1 at column 1, then " 2" at 8, " 3" at 16, ... " 10" at 72.
  int col = 1;
  for (int key = 1; key <= 10; ++key) {
    Locate(ScreenRows, col);
    PrintAttr(key == 1 ? std::string("1") : " " + std::to_string(key), 7);
    col += key == 1 ? 7 : 8;
  }
  Locate(ScreenRows, 2);
  PrintAttr("Help", 48);
  Locate(ScreenRows, 50);
  PrintAttr("Search", 48);
  Locate(ScreenRows, 75);
  PrintAttr("Quit", 48);

  Locate(1, 1);
  PrintAttr(title, 48);
}

}  // namespace kv
