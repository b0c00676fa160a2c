// Scrolling a window: up and down by the BIOS, left and right in the array.
#include <algorithm>
#include <cstring>

#include "platform/console/video.h"
#include "screen/video_lib.h"

namespace kv {

namespace {

// Moves each row of the window (0-based, inclusive, already on the screen)
// by count cells, left when left is set, and blanks the vacated cells.
void ScrollSideways(bool toLeft, int count, uint8_t attr, int top, int left,
                    int bottom, int right) {
  int width = right - left + 1;
  // A count of the window's width or more clears it, and nothing is
  // written outside the window.
  count = std::min(count, width);
  uint8_t* video = pc::VideoMemory().data();
  char32_t* sides = pc::SideCharacters().data();
  const int columns = pc::VideoColumns();
  for (int r = top; r <= bottom; ++r) {
    uint8_t* row = video + (r * columns + left) * 2;
    char32_t* side = sides + r * columns + left;
    size_t kept = static_cast<size_t>(width - count);
    uint8_t* vacated;
    char32_t* vacatedSide;
    if (toLeft) {
      std::memmove(row, row + count * 2, kept * 2);
      std::memmove(side, side + count, kept * sizeof *side);
      vacated = row + kept * 2, vacatedSide = side + kept;
    } else {
      std::memmove(row + count * 2, row, kept * 2);
      std::memmove(side + count, side, kept * sizeof *side);
      vacated = row, vacatedSide = side;
    }
    for (int i = 0; i < count; ++i)
      vacated[2 * i] = ' ', vacated[2 * i + 1] = attr, vacatedSide[i] = 0;
  }
}

}  // namespace

void ScrollRect(int row1, int col1, int row2, int col2, int attr, int op) {
  ScrollRectSized(row1, col1, row2 - row1 + 1, col2 - col1 + 1, attr, op);
}

void ScrollRectSized(int row, int col, int height, int width, int attr,
                     int op) {
  int top = row - 1, left = col - 1;
  int bottom = top + height - 1, right = left + width - 1;
  int operation = (op >> 8) & 0xFF;  // a 16-bit word: operation x 256 + count
  int count = op & 0xFF;
  uint8_t fill = static_cast<uint8_t>(attr);
  if (operation == kScrollUp || operation == kScrollDown) {
    pc::BiosScroll(operation, count, fill, top, left, bottom, right);
    return;
  }
  if (operation > kScrollDown) return;
  // Only the part of the window that lies on the screen moves.
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, pc::VideoRows() - 1);
  right = std::min(right, pc::VideoColumns() - 1);
  if (top > bottom || left > right) return;
  ScrollSideways(operation == kScrollLeft, count, fill, top, left, bottom,
                 right);
}

}  // namespace kv
