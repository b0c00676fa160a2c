// Saving, restoring and painting screen rectangles.
#include <algorithm>
#include <cstring>

#include "platform/console/video.h"
#include "screen/video_lib.h"

namespace kv {

namespace {

// The part of row `row`, columns col .. col + width - 1, that lies in the
// video array: the first column and the cell count (0 when none).
struct Span {
  int first = 0;
  int count = 0;
};

Span Visible(int row, int col, int width) {
  if (row < 1 || row > pc::VideoRows()) return {};
  int first = std::max(col, 1);
  int last = std::min(col + width - 1, pc::VideoColumns());
  if (first > last) return {};
  return {first, last - first + 1};
}

// After the cells of a whole rectangle, a save buffer may hold its side
// characters: for each, the cell's place in the rectangle (2 bytes) and the
// character (3 bytes), then their count (3 bytes) and a mark (2 bytes). The
// buffer then ends exactly there, which a caller's padding of blanks never
// does.
constexpr size_t kSideEntry = 5;
constexpr size_t kSideTrailer = 5;
constexpr unsigned char kSideMark[2] = {0xFF, 0x00};

uint32_t Little(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k)
    v = v << 8 | static_cast<unsigned char>(b[at + k]);
  return v;
}

void PutLittle(std::string& b, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) b += static_cast<char>(v >> (8 * k) & 0xFF);
}

bool HasSideTail(const std::string& b, size_t cellsEnd) {
  if (b.size() < cellsEnd + kSideTrailer) return false;
  const size_t n = b.size();
  if (static_cast<unsigned char>(b[n - 2]) != kSideMark[0] ||
      static_cast<unsigned char>(b[n - 1]) != kSideMark[1])
    return false;
  return cellsEnd + Little(b, n - kSideTrailer, 3) * kSideEntry +
             kSideTrailer ==
         n;
}

}  // namespace

void SaveRect(int row1, int col1, int row2, int col2, std::string& buffer) {
  int w = col2 - col1 + 1;
  int h = row2 - row1 + 1;
  // The caller sizes the buffer; nothing is written past its end.
  if (buffer.size() < 2) return;
  buffer[0] = static_cast<char>(w - 1);
  buffer[1] = static_cast<char>(h - 1);
  if (w <= 0 || h <= 0) return;
  const uint8_t* video = pc::VideoMemory().data();
  for (int r = 0; r < h; ++r) {
    size_t at = 2 + static_cast<size_t>(r) * 2 * w;
    if (at >= buffer.size()) return;
    size_t room = std::min<size_t>(2 * w, buffer.size() - at);
    Span s = Visible(row1 + r, col1, w);
    if (s.count < w) {
      // Cells off the screen are saved as blanks in attribute 0.
      for (size_t i = 0; i < room; ++i) buffer[at + i] = i % 2 ? 0 : ' ';
    }
    if (s.count == 0) continue;
    size_t skip = static_cast<size_t>(s.first - col1) * 2;
    if (skip >= room) continue;
    size_t bytes = std::min<size_t>(s.count * 2, room - skip);
    std::memcpy(&buffer[at + skip], video + pc::CellIndex(row1 + r, s.first),
                bytes);
  }
  // The side characters go after the cells of a buffer that holds them
  // all, which grows for them; a tail of an earlier save goes.
  const size_t cellsEnd = 2 + static_cast<size_t>(w) * h * 2;
  if (buffer.size() < cellsEnd) return;
  if (HasSideTail(buffer, cellsEnd)) buffer.resize(cellsEnd);
  const std::vector<char32_t>& side = pc::SideCharacters();
  std::string tail;
  uint32_t count = 0;
  for (int r = 0; r < h; ++r) {
    Span s = Visible(row1 + r, col1, w);
    for (int c = s.first; c < s.first + s.count; ++c) {
      const int i = pc::CellIndex(row1 + r, c);
      if (side[i / 2] == 0 || video[i] != pc::kSideCellByte) continue;
      PutLittle(tail, static_cast<uint32_t>(r * w + (c - col1)), 2);
      PutLittle(tail, side[i / 2], 3);
      ++count;
    }
  }
  if (count == 0) return;
  buffer.resize(cellsEnd);
  buffer += tail;
  PutLittle(buffer, count, 3);
  buffer += static_cast<char>(kSideMark[0]);
  buffer += static_cast<char>(kSideMark[1]);
}

void RestoreRect(int row, int col, const std::string& buffer) {
  if (buffer.size() < 2) return;
  int w = static_cast<uint8_t>(buffer[0]) + 1;
  int h = static_cast<uint8_t>(buffer[1]) + 1;
  uint8_t* video = pc::VideoMemory().data();
  std::vector<char32_t>& side = pc::SideCharacters();
  for (int r = 0; r < h; ++r) {
    size_t at = 2 + static_cast<size_t>(r) * 2 * w;
    if (at >= buffer.size()) break;
    size_t room = std::min<size_t>(2 * w, buffer.size() - at);
    Span s = Visible(row + r, col, w);
    if (s.count == 0) continue;
    size_t skip = static_cast<size_t>(s.first - col) * 2;
    if (skip >= room) continue;
    size_t bytes = std::min<size_t>(s.count * 2, room - skip);
    const int first = pc::CellIndex(row + r, s.first);
    std::memcpy(video + first, &buffer[at + skip], bytes);
    std::fill_n(side.begin() + first / 2, bytes / 2, 0);
  }
  const size_t cellsEnd = 2 + static_cast<size_t>(w) * h * 2;
  if (!HasSideTail(buffer, cellsEnd)) return;
  const size_t count = Little(buffer, buffer.size() - kSideTrailer, 3);
  for (size_t k = 0; k < count; ++k) {
    const size_t at = cellsEnd + k * kSideEntry;
    const int place = static_cast<int>(Little(buffer, at, 2));
    const int i = pc::CellIndex(row + place / w, col + place % w);
    if (i >= 0 && video[i] == pc::kSideCellByte)
      side[i / 2] = Little(buffer, at + 2, 3);
  }
}

void PaintRect(int row1, int col1, int row2, int col2, int attr) {
  uint8_t a = static_cast<uint8_t>(attr);
  uint8_t* video = pc::VideoMemory().data();
  for (int r = row1; r <= row2; ++r) {
    Span s = Visible(r, col1, col2 - col1 + 1);
    if (s.count == 0) continue;
    uint8_t* cell = video + pc::CellIndex(r, s.first);
    for (int i = 0; i < s.count; ++i) cell[2 * i + 1] = a;
  }
}

}  // namespace kv
