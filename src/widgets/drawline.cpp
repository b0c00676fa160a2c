// Paints a document line: the text in yellow, from the first ';' on (the
// comment) in light cyan.
#include "platform/video.h"
#include "screen/video_lib.h"
#include "widgets/widgets.h"

namespace kv {

void DrawLineVC(int row, int col, const std::string& text) {
  Locate(row, col);
  size_t split = text.find(';');
  if (split == std::string::npos) {
    PrintAttr(text, attr::kText);
    return;
  }
  // The two parts are printed one after the other rather than marked apart
  // with a byte 255, which the line itself may hold.
  PrintAttr(text.substr(0, split), attr::kText);
  int cell = col - 1 + static_cast<int>(split);  // the comment's first cell
  if (pc::PlaceCursor(row + cell / 80, cell % 80 + 1))
    PrintAttr(text.substr(split), attr::kComment);
  pc::PlaceCursor(row, col);
}

void MarkLongLineVC(int row, int col) {
  // Code 26 never stands in a line (it ends a file), so the mark cannot be
  // taken for text.
  Locate(row, col);
  PrintAttr(std::string(1, kLongLineMark), attr::kLongLineMark);
}

}  // namespace kv
