// Framed boxes with an optional drop shadow.
#include <algorithm>

#include "platform/console/video.h"
#include "screen/video_lib.h"

namespace kv {

namespace {

// The cells of one screen row, with writes outside the array dropped.
class RowCells {
 public:
  explicit RowCells(int row) : columns_(pc::VideoColumns()) {
    if (row < 1 || row > pc::VideoRows()) return;
    cells_ = pc::VideoMemory().data() + pc::CellIndex(row, 1);
    side_ = pc::SideCharacters().data() + pc::CellIndex(row, 1) / 2;
  }
  void Put(int col, uint8_t ch, uint8_t attr) {
    if (cells_ && col >= 1 && col <= columns_) {
      cells_[2 * (col - 1)] = ch, cells_[2 * (col - 1) + 1] = attr;
      side_[col - 1] = 0;
    }
  }
  // The shadow darkens what is there, side characters included.
  void Shade(int col, int count, uint8_t attr) {
    for (int c = std::max(col, 1); c < col + count && c <= columns_; ++c)
      if (cells_) cells_[2 * (c - 1) + 1] = attr;
  }

 private:
  int columns_;
  uint8_t* cells_ = nullptr;
  char32_t* side_ = nullptr;
};

// One row of a box: its left character, width - 2 inner cells, its right
// character; an inner character of -1 leaves those cells as they are.
// Returns the column after the right character.
int BoxRow(RowCells cells, int col, int width, uint8_t left, int inner,
           uint8_t right, uint8_t attr) {
  cells.Put(col++, left, attr);
  for (int i = 0; i < width - 2; ++i, ++col)
    if (inner >= 0) cells.Put(col, static_cast<uint8_t>(inner), attr);
  cells.Put(col++, right, attr);
  return col;
}

}  // namespace

void DrawBox(int row1, int col1, int row2, int col2, int attr, int style) {
  int height = row2 - row1 + 1;
  int width = col2 - col1 + 1;
  int set = style, variant = 0;
  if (style >= 20) {
    set = style - 20, variant = 20;
  } else if (style >= 10) {
    set = style - 10, variant = 10;
  }
  // Only the fifteen styles 0-4, 10-14 and 20-24 exist.
  if (set < 0 || set > 4) return;
  const uint8_t* f = FrameChars[set];

  int lastCol = col1 + width - 1;
  const int columns = pc::VideoColumns();
  int shadowWidth = lastCol == columns ? 0 : lastCol == columns - 1 ? 1 : 2;
  uint8_t shadow = static_cast<uint8_t>((attr >> 8) & 0xFF);
  if (shadow == 0) shadow = attr::kShadow;
  uint8_t a = static_cast<uint8_t>(attr & 0xFF);
  bool shadowed = variant == 10;

  BoxRow(RowCells(row1), col1, width, f[0], f[1], f[2], a);
  int row = row1 + 1;
  for (; row <= row1 + height - 2; ++row) {
    int after = BoxRow(RowCells(row), col1, width, f[3],
                       variant == 20 ? -1 : ' ', f[4], a);
    if (shadowed) RowCells(row).Shade(after, shadowWidth, shadow);
  }
  int after = BoxRow(RowCells(row), col1, width, f[5], f[6], f[7], a);
  if (shadowed) {
    RowCells(row).Shade(after, shadowWidth, shadow);
    RowCells(row + 1).Shade(col1 + 2, width + shadowWidth - 2, shadow);
  }
}

}  // namespace kv
