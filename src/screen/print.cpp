// Text at the cursor: one attribute, or two switched by byte 255; bytes or
// characters.
#include "platform/console/video.h"
#include "screen/video_lib.h"

namespace kv {

namespace {

// Writes cell after cell from the cursor's cell on; past the last column the
// text goes on at column 1 of the next row, and past the last row it is
// dropped.
class CellWriter {
 public:
  CellWriter() : video_(pc::VideoMemory()), side_(pc::SideCharacters()) {
    int row, col;
    pc::GetCursor(row, col);
    at_ = pc::CellIndex(row, col);
    if (at_ < 0) at_ = static_cast<long>(video_.size());  // nothing fits
  }
  void Put(uint8_t ch, uint8_t attr) {
    if (at_ + 1 < static_cast<long>(video_.size())) {
      video_[at_] = ch;
      video_[at_ + 1] = attr;
      side_[at_ / 2] = 0;
    }
    at_ += 2;
  }
  void Put(char32_t ch, uint8_t attr) {
    if (at_ + 1 < static_cast<long>(video_.size())) {
      const int columns = pc::VideoColumns();
      const long cell = at_ / 2;
      pc::PutCharacter(static_cast<int>(cell / columns) + 1,
                       static_cast<int>(cell % columns) + 1, ch, attr);
    }
    at_ += 2;
  }

 private:
  std::vector<uint8_t>& video_;
  std::vector<char32_t>& side_;
  long at_;
};

}  // namespace

void PrintAttr(const std::string& text, int attr) {
  if (text.empty()) return;
  CellWriter out;
  uint8_t a = static_cast<uint8_t>(attr);
  for (char c : text) out.Put(static_cast<uint8_t>(c), a);
}

void PrintText(std::u32string_view text, int attr) {
  if (text.empty()) return;
  CellWriter out;
  uint8_t a = static_cast<uint8_t>(attr);
  for (char32_t c : text) out.Put(c, a);
}

void PrintTwoColour(const std::string& text, int attr1, int attr2) {
  if (text.empty()) return;
  CellWriter out;
  uint8_t a1 = static_cast<uint8_t>(attr1), a2 = static_cast<uint8_t>(attr2);
  uint8_t current = a1;
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    if (b == 255) {
      current = current == a2 ? a1 : a2;
      // The byte after the switch shows whatever it is, 255 included.
      if (++i == text.size()) return;
      b = static_cast<uint8_t>(text[i]);
    }
    out.Put(b, current);
  }
}

}  // namespace kv
