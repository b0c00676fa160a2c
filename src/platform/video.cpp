/*
 * Holds the text screen in memory as character and attribute pairs, with the cursor beside it in
 * one shared VideoState. Single-cell access goes through CellIndex, which counts from 1 and does
 * the bounds check; BiosScroll counts from 0, clips its own window and copies whole row pieces.
 * The current console supplies the row limit for the cursor and is told of full-width scrolls.
 */
#include "platform/video.h"

#include <algorithm>
#include <cstring>

#include "platform/attributes.h"
#include "platform/console.h"

namespace kv::pc {

namespace {

struct VideoState {
  std::vector<uint8_t> memory = std::vector<uint8_t>(160 * 25, 0);  // cells
  int rows = 25;      // rows the array holds
  int mode = 3;       // 3 colour, 7 monochrome
  int cursorRow = 1;  // hardware cursor, 1-based
  int cursorCol = 1;
  bool cursorVisible = false;
  int shapeStart = 12;  // scan lines of the cursor shape
  int shapeEnd = 13;
};

VideoState& V() {
  static VideoState state;
  return state;
}

}  // namespace

// The reference stays good, but pointers into the data may not survive SetScreenSize, which can
// reallocate the array.
std::vector<uint8_t>& VideoMemory() { return V().memory; }
int VideoRows() { return V().rows; }
int VideoMode() { return V().mode; }
void SetVideoMode(int mode) { V().mode = mode; }

// The row count and the array must change together, since CellIndex checks only the row count
// before others index the array.
void SetScreenSize(int rows) {
  V().rows = rows;
  V().memory.assign(static_cast<size_t>(160) * rows, 0);
  ClearScreen(attr::kGrey);
}

void ClearScreen(int attr) {
  auto& m = V().memory;
  for (size_t i = 0; i < m.size(); i += 2) {
    m[i] = ' ';
    m[i + 1] = static_cast<uint8_t>(attr);
  }
  V().cursorRow = 1;
  V().cursorCol = 1;
}

int CellIndex(int row, int col) {
  if (row < 1 || row > V().rows || col < 1 || col > 80) return -1;
  // Row 2, column 3 gives 160 + 4 = 164, with the attribute at 165.
  return (row - 1) * 160 + (col - 1) * 2;
}

void PutCell(int row, int col, uint8_t ch, uint8_t attr) {
  int i = CellIndex(row, col);
  if (i < 0) return;
  V().memory[i] = ch;
  V().memory[i + 1] = attr;
}

void PutAttr(int row, int col, uint8_t attr) {
  int i = CellIndex(row, col);
  if (i >= 0) V().memory[i + 1] = attr;
}

uint8_t ReadChar(int row, int col) {
  int i = CellIndex(row, col);
  return i < 0 ? ' ' : V().memory[i];
}

uint8_t ReadAttr(int row, int col) {
  int i = CellIndex(row, col);
  return i < 0 ? 0 : V().memory[i + 1];
}

bool PlaceCursor(int row, int col) {
  if (row < 1 || col < 1 || col > 80) return false;
  // The limit is the console's row count, not the array's; a refused call leaves the cursor where
  // it was.
  if (row > CurrentConsole().Rows()) return false;
  V().cursorRow = row;
  V().cursorCol = col;
  return true;
}

void GetCursor(int& row, int& col) {
  row = V().cursorRow;
  col = V().cursorCol;
}

void ShowCursor(bool visible) { V().cursorVisible = visible; }
bool CursorVisible() { return V().cursorVisible; }

void SetCursorShape(int startLine, int endLine) {
  V().shapeStart = startLine;
  V().shapeEnd = endLine;
}

void BiosScroll(int function, int count, int attr, int top, int left,
                int bottom, int right) {
  // Clip to the array: the BIOS never writes outside the page.
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, V().rows - 1);
  right = std::min(right, 79);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  // From here count lies between 1 and height, so the loops below stay inside the window and no
  // row is copied onto itself.
  if (count <= 0 || count >= height) count = height;
  auto& m = V().memory;
  size_t width = static_cast<size_t>(right - left + 1) * 2;
  auto row = [&](int r) { return m.data() + r * 160 + left * 2; };
  if (function == kBiosScrollUp) {
    // Runs downward so that each row is read before it is overwritten. With top 0, bottom 4 and
    // count 2, rows 2 to 4 move to 0 to 2, and rows 3 and 4 are blanked.
    for (int r = top; r + count <= bottom; ++r)
      std::memcpy(row(r), row(r + count), width);
    for (int r = bottom - count + 1; r <= bottom; ++r)
      for (size_t i = 0; i < width; i += 2)
        row(r)[i] = ' ', row(r)[i + 1] = attr;
  } else {
    // Runs upward for the same reason: starting at the top would overwrite rows still to be
    // copied.
    for (int r = bottom; r - count >= top; --r)
      std::memcpy(row(r), row(r - count), width);
    for (int r = top; r < top + count; ++r)
      for (size_t i = 0; i < width; i += 2)
        row(r)[i] = ' ', row(r)[i + 1] = attr;
  }
  // A full clear moves no rows, and a narrower window is not a scroll of whole lines, so neither
  // is reported. The rows become 1-based here.
  if (count < height && left == 0 && right == 79)
    NoteScroll(top + 1, bottom + 1, function == kBiosScrollUp ? count : -count);
}

void NoteScroll(int top, int bottom, int count) {
  CurrentConsole().Scrolled(top, bottom, count);
}

}  // namespace kv::pc
