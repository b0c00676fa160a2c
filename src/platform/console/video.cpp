/*
 * Keeps a text screen in memory: character and attribute bytes, a parallel table of characters the
 * code page lacks, and the cursor. The writers store into both arrays and CellCharacter joins them
 * again into what a cell shows. Single-cell calls go through CellIndex, while PutCharacters,
 * ResizeScreen and BiosScroll compute their own offsets from the current column count. All of it
 * shares one state, so a change of size must bring both arrays and the stored dimensions along
 * together.
 */
#include "platform/console/video.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/console/attributes.h"
#include "platform/console/console.h"
#include "platform/text/cp866.h"

namespace kv::pc {

namespace {

// Between calls, memory holds 2 * rows * columns bytes and side half as many entries; the offsets
// below rely on it.
struct VideoState {
  std::vector<uint8_t> memory = std::vector<uint8_t>(160 * 25, 0);  // cells
  std::vector<char32_t> side = std::vector<char32_t>(80 * 25, 0);
  int rows = 25;      // rows the array holds
  int columns = 80;   // cells a row
  int mode = 3;       // 3 colour, 7 monochrome
  int cursorRow = 1;  // hardware cursor, 1-based
  int cursorCol = 1;
  bool cursorVisible = false;
  int shapeStart = 12;  // scan lines of the cursor shape
  int shapeEnd = 13;
};

// Built on first use, so calls made during static initialisation elsewhere find it ready.
VideoState& V() {
  static VideoState state;
  return state;
}

}  // namespace

std::vector<uint8_t>& VideoMemory() { return V().memory; }
std::vector<char32_t>& SideCharacters() { return V().side; }
int VideoRows() { return V().rows; }
int VideoColumns() { return V().columns; }
int VideoMode() { return V().mode; }
void SetVideoMode(int mode) { V().mode = mode; }

void SetScreenSize(int rows, int columns) {
  V().rows = rows;
  V().columns = columns;
  // Only the byte array is sized here; ClearScreen then sizes the side table from it and homes the
  // cursor.
  V().memory.assign(static_cast<size_t>(2) * columns * rows, 0);
  ClearScreen(attr::kGrey);
}

// Copies into fresh arrays because a new column count moves the start of each row: going from 80
// to 100 columns, row 1 (0-based) moves from byte 160 to byte 200.
void ResizeScreen(int rows, int columns, uint8_t attr) {
  VideoState& v = V();
  std::vector<uint8_t> memory(static_cast<size_t>(2) * columns * rows);
  std::vector<char32_t> side(static_cast<size_t>(columns) * rows, 0);
  for (size_t i = 0; i < memory.size(); i += 2) memory[i] = ' ';
  for (size_t i = 1; i < memory.size(); i += 2) memory[i] = attr;
  const int keptRows = std::min(rows, v.rows);
  const size_t keptCells = static_cast<size_t>(std::min(columns, v.columns));
  for (int r = 0; r < keptRows; ++r) {
    std::memcpy(&memory[static_cast<size_t>(r) * columns * 2],
                &v.memory[static_cast<size_t>(r) * v.columns * 2],
                keptCells * 2);
    std::copy_n(&v.side[static_cast<size_t>(r) * v.columns], keptCells,
                &side[static_cast<size_t>(r) * columns]);
  }
  v.memory = std::move(memory);
  v.side = std::move(side);
  v.rows = rows;
  v.columns = columns;
  // Only the lower right limits need checking, as PlaceCursor never stores a position below 1.
  v.cursorRow = std::min(v.cursorRow, rows);
  v.cursorCol = std::min(v.cursorCol, columns);
}

void ClearScreen(int attr) {
  auto& m = V().memory;
  for (size_t i = 0; i < m.size(); i += 2) {
    m[i] = ' ';
    m[i + 1] = static_cast<uint8_t>(attr);
  }
  // assign also changes the length, which is what fits the side table to a newly sized array.
  V().side.assign(m.size() / 2, 0);
  V().cursorRow = 1;
  V().cursorCol = 1;
}

int CellIndex(int row, int col) {
  if (row < 1 || row > V().rows || col < 1 || col > V().columns) return -1;
  // With 80 columns, row 2, column 3 gives (80 + 2) * 2 = 164; its attribute is at 165 and its
  // side entry at 82.
  return ((row - 1) * V().columns + (col - 1)) * 2;
}

void PutCell(int row, int col, uint8_t ch, uint8_t attr) {
  int i = CellIndex(row, col);
  if (i < 0) return;
  V().memory[i] = ch;
  V().memory[i + 1] = attr;
  V().side[i / 2] = 0;
}

void PutAttr(int row, int col, uint8_t attr) {
  int i = CellIndex(row, col);
  // The side entry stays, so recolouring a cell keeps the character it shows.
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

void PutCharacter(int row, int col, char32_t ch, uint8_t attr) {
  int i = CellIndex(row, col);
  if (i < 0) return;
  int byte = CellByteOf(ch);
  V().memory[i] = byte < 0 ? kSideCellByte : static_cast<uint8_t>(byte);
  V().memory[i + 1] = attr;
  // Storing 0 in the other cases clears what an earlier character left in this entry.
  V().side[i / 2] = byte < 0 && Showable(ch) ? ch : 0;
}

void PutCharacters(int row, int col, std::u32string_view chars,
                   const uint8_t* attrs) {
  VideoState& v = V();
  if (row < 1 || row > v.rows || col > v.columns) return;
  for (size_t k = 0; k < chars.size(); ++k) {
    // Signed, so a text may start left of the screen: with col -1 the first two characters are
    // skipped and chars[2] lands in column 1, still paired with attrs[2].
    const int c = col + static_cast<int>(k);
    if (c < 1) continue;
    if (c > v.columns) break;
    const size_t i = (static_cast<size_t>(row - 1) * v.columns + (c - 1)) * 2;
    const char32_t ch = chars[k];
    // ASCII is its own byte; the rest as PutCharacter finds it.
    const int byte = ch < 0x80 ? static_cast<int>(ch) : CellByteOf(ch);
    v.memory[i] = byte < 0 ? kSideCellByte : static_cast<uint8_t>(byte);
    v.memory[i + 1] = attrs[k];
    v.side[i / 2] = byte < 0 && Showable(ch) ? ch : 0;
  }
}

char32_t CellCharacter(int row, int col) {
  int i = CellIndex(row, col);
  if (i < 0) return U' ';
  uint8_t byte = V().memory[i];
  char32_t side = V().side[i / 2];
  // The byte is checked too, since code writing through VideoMemory() leaves the side entry stale.
  return side != 0 && byte == kSideCellByte ? side : GlyphOf(byte);
}

bool PlaceCursor(int row, int col) {
  if (row < 1 || col < 1 || col > V().columns || row > V().rows) return false;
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
  const int columns = V().columns;
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, V().rows - 1);
  right = std::min(right, columns - 1);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  // From here count is between 1 and height; when it equals height, the copy loops do nothing and
  // every row is blanked.
  if (count <= 0 || count >= height) count = height;
  auto& m = V().memory;
  auto& s = V().side;
  const size_t cells = static_cast<size_t>(right - left + 1);
  const size_t width = cells * 2;
  auto row = [&](int r) {
    return m.data() + (static_cast<size_t>(r) * columns + left) * 2;
  };
  auto sides = [&](int r) {
    return s.data() + static_cast<size_t>(r) * columns + left;
  };
  auto blank = [&](int r) {
    for (size_t i = 0; i < width; i += 2)
      row(r)[i] = ' ', row(r)[i + 1] = static_cast<uint8_t>(attr);
    std::fill_n(sides(r), cells, 0);
  };
  if (function == kBiosScrollUp) {
    // Goes downwards so that each source row is read before it is overwritten. With top 2, bottom
    // 5 and count 1, rows 3 to 5 move to 2 to 4 and row 5 is blanked.
    for (int r = top; r + count <= bottom; ++r) {
      std::memcpy(row(r), row(r + count), width);
      std::copy_n(sides(r + count), cells, sides(r));
    }
    for (int r = bottom - count + 1; r <= bottom; ++r) blank(r);
  } else {
    // Runs from the bottom up for the same reason, as the sources now lie above their targets.
    for (int r = bottom; r - count >= top; --r) {
      std::memcpy(row(r), row(r - count), width);
      std::copy_n(sides(r - count), cells, sides(r));
    }
    for (int r = top; r < top + count; ++r) blank(r);
  }
  // Reported only when whole screen rows moved and some content survived; a narrower window or a
  // full clear is left out. The rows become 1-based, and a downward scroll is passed as a negative
  // count.
  if (count < height && left == 0 && right == columns - 1)
    NoteScroll(top + 1, bottom + 1, function == kBiosScrollUp ? count : -count);
}

void NoteScroll(int top, int bottom, int count) {
  CurrentConsole().Scrolled(top, bottom, count);
}

}  // namespace kv::pc
