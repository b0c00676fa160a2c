// Paints a document line: the text in yellow, from the first ';' on (the
// comment) in light cyan; a whole line as the window shows it from a left
// display column, with its tabs to their stops and the marks of text past
// either edge.
#include "platform/console/video.h"
#include "platform/text/text.h"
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

namespace {

// What a cell shows of a character that is no character of its own on the
// screen: a wide one, a combining mark, a byte that reads as none.
constexpr char32_t kSquare = U'\u25A0';

char32_t Shown(char32_t c) {
  if (c == '\t' || c == 0) return U' ';
  // A control code stays its byte, which the screen shows as its PC glyph.
  if (pc::IsRawByte(c) || pc::IsWide(c) || pc::IsZeroWidth(c)) return kSquare;
  return c;
}

}  // namespace

void DrawLineVC(int row, int col, std::u32string_view chars, int left,
                int width, int only) {
  std::u32string cells(width, U' ');
  std::string attrs(width, static_cast<char>(attr::kText));
  const size_t split = chars.find(U';');
  int at = 0;  // display column of the character
  bool past = false;
  for (size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    const int n = pc::ColumnsAt(c, at);
    const char a = static_cast<char>(i >= split ? attr::kComment : attr::kText);
    for (int k = 0; k < n; ++k) {
      const int cell = at + k - left;
      if (cell >= width) {
        past = true;
        break;
      }
      if (cell < 0) continue;
      cells[cell] = Shown(c);
      attrs[cell] = a;
    }
    at += n;
    if (past) break;
  }
  // Padding takes the colour of the part it follows.
  if (split != std::u32string_view::npos)
    for (int cell = std::max(at - left, 0); cell < width; ++cell)
      attrs[cell] = static_cast<char>(attr::kComment);
  if (width > 0 && past) {
    cells[width - 1] = kLongLineMark;
    attrs[width - 1] = static_cast<char>(attr::kLongLineMark);
  }
  if (width > 0 && left > 0 && !chars.empty()) {
    cells[0] = kLeftMark;
    attrs[0] = static_cast<char>(attr::kLongLineMark);
  }
  // A marked line takes the one attribute; its marks keep their own.
  if (only)
    for (char& a : attrs)
      if (a != static_cast<char>(attr::kLongLineMark))
        a = static_cast<char>(only);
  pc::PutCharacters(row, col, cells,
                    reinterpret_cast<const uint8_t*>(attrs.data()));
}

void MarkLongLineVC(int row, int col) {
  // Code 26 never stands in a line (it ends a file), so the mark cannot be
  // taken for text.
  Locate(row, col);
  PrintAttr(std::string(1, kLongLineMark), attr::kLongLineMark);
}

}  // namespace kv
