// Saving, restoring and painting screen rectangles.
#include <algorithm>
#include <cstring>

#include "platform/video.h"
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
  int last = std::min(col + width - 1, 80);
  if (first > last) return {};
  return {first, last - first + 1};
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
}

void RestoreRect(int row, int col, const std::string& buffer) {
  if (buffer.size() < 2) return;
  int w = static_cast<uint8_t>(buffer[0]) + 1;
  int h = static_cast<uint8_t>(buffer[1]) + 1;
  uint8_t* video = pc::VideoMemory().data();
  for (int r = 0; r < h; ++r) {
    size_t at = 2 + static_cast<size_t>(r) * 2 * w;
    if (at >= buffer.size()) return;
    size_t room = std::min<size_t>(2 * w, buffer.size() - at);
    Span s = Visible(row + r, col, w);
    if (s.count == 0) continue;
    size_t skip = static_cast<size_t>(s.first - col) * 2;
    if (skip >= room) continue;
    size_t bytes = std::min<size_t>(s.count * 2, room - skip);
    std::memcpy(video + pc::CellIndex(row + r, s.first), &buffer[at + skip],
                bytes);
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
