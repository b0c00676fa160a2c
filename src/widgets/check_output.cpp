// CheckOutputVC: what a save's check wrote, in a list box as wide as its
// rows and as tall as the screen allows.
#include <algorithm>
#include <string>

#include "platform/console.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

void CheckOutputVC(const TextArray& rows, int& index, int& key) {
  int widest = std::max({1, static_cast<int>(TitleLine.size()),
                         static_cast<int>(AuthorLine.size())});
  for (int k = 1; k <= rows.UBound(); ++k)
    widest = std::max(widest, static_cast<int>(rows[k].size()));
  // The box and its shadow take the content's width and 12 columns more,
  // its rows and 8 more; centred on the 80 x 25 layout's screen.
  int shown = std::min(rows.UBound(), ScreenRows - 10);
  const int col = std::max(1, (80 - (widest + 14)) / 2 + 1);
  const int row = std::max(1, (ScreenRows - (shown + 8)) / 2 + 1);
  // Keys typed while the check ran were meant for what came before.
  pc::CurrentConsole().DiscardTypeAhead();
  ListVC(" Check ", rows, row, col, shown, index, key);
}

}  // namespace kv
