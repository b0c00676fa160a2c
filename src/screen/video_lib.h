// The direct-video library: every box, bar, text and saved window is drawn
// with these routines on the video array. They never move the cursor; the
// print routines start where the cursor was placed. A byte written into a
// cell takes the place of its side character; scrolls, saves and restores
// carry side characters with their cells.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/attributes.h"
#include "platform/console/video.h"

namespace kv {

// The screen attributes, by the platform's names.
namespace attr = pc::attr;

// Five frame sets of eight: top-left, top, top-right, left, right,
// bottom-left, bottom, bottom-right.
extern const uint8_t FrameChars[5][8];

// Byte offset of cell (row, col) in the video array.
int CellOffset(int row, int col);

// Places the hardware cursor; a place off the screen raises error 5.
void Locate(int row, int col);

void SaveRect(int row1, int col1, int row2, int col2, std::string& buffer);
void RestoreRect(int row, int col, const std::string& buffer);
void PaintRect(int row1, int col1, int row2, int col2, int attr);
void PrintAttr(const std::string& text, int attr);
// Characters at the cursor, as PrintAttr does bytes: each as its code page
// 866 byte, or a side character where code page 866 lacks it (one column
// each: the caller paints wide and combining ones otherwise).
void PrintText(std::u32string_view text, int attr);
void PrintTwoColour(const std::string& text, int attr1, int attr2);
void DrawBox(int row1, int col1, int row2, int col2, int attr, int style);
// ScrollRect's op: an operation times 256 plus a count of lines (up, down)
// or columns (left; right for any other operation below up).
constexpr int kScrollRight = 4;
constexpr int kScrollLeft = 5;
constexpr int kScrollUp = pc::kBiosScrollUp;
constexpr int kScrollDown = pc::kBiosScrollDown;
constexpr int ScrollOp(int operation, int count) {
  return operation * 256 + count;
}
void ScrollRect(int row1, int col1, int row2, int col2, int attr, int op);
void ScrollRectSized(int row, int col, int height, int width, int attr, int op);
// Fills buffer in place with the running executable's full path.
void ProgramPath(std::string& buffer);

}  // namespace kv
