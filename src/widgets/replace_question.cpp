// The question F4 asks at each match: replace it, replace it and all the
// rest without asking, skip it, or stop.
#include <string>

#include "platform/console/console.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

int ReplaceQuestionVC(int row) {
  const KeepScreenSize open;
  const int x = PopupColumnOffset();
  const int left = 16 + x, right = 65 + x;
  std::string saved(2 + 2 * 52 * 7, ' ');
  SaveRect(row, left, row + 5, right + 2, saved);
  DrawBox(row, left, row + 4, right, attr::kRedNotice, 10);
  DrawBox(row + 1, left + 3, row + 3, right - 3, attr::kRedNotice, 2);
  Locate(row + 1, 38 + x);
  PrintAttr(" Edit ", attr::kRedNotice);
  Locate(row + 2, 22 + x);
  PrintAttr("Replace this?", attr::kRedNotice);
  static const char* const kButtons[] = {" Replace ", " All ", " Skip ",
                                         " Stop "};
  int first[4];
  int col = 36 + x;
  for (int i = 0; i < 4; ++i) {
    first[i] = col;
    Locate(row + 2, col);
    PrintAttr(kButtons[i], attr::kRedNotice);
    col += static_cast<int>(std::string(kButtons[i]).size()) + 1;
  }
  int selected = 0;
  bool shown = false;
  for (;;) {
    for (int i = 0; i < 4; ++i) {
      const int width = static_cast<int>(std::string(kButtons[i]).size());
      PaintRect(row + 2, first[i], row + 2, first[i] + width - 1,
                i == selected ? attr::kNotice : attr::kRedNotice);
    }
    // Shown first, what was typed before it dropped: an Enter typed ahead
    // would answer unseen.
    if (!shown) {
      pc::CurrentConsole().Present();
      pc::CurrentConsole().DiscardTypeAhead();
      shown = true;
    }
    int code = 0, ch = 0;
    KeyVC(code, ch);
    if (code == key::kRight) selected = (selected + 1) % 4;
    if (code == key::kLeft) selected = (selected + 3) % 4;
    if (code == key::kEnter || code == key::kEsc || code == key::kF10) {
      RestoreRect(row, left, saved);
      return code == key::kEnter ? selected + 1 : 4;
    }
  }
}

}  // namespace kv
