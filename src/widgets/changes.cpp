// ChangesVC: the window that lists what a save would change, over every row
// but the title bar: a summary on top, then the rows its caller gives, one
// screen at a time, old lines and new lines apart by colour, sign and
// number.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/console/video.h"
#include "platform/text/text.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

namespace {

// On black, so that a row's colour is the row's kind: in monochrome the
// old lines are in reverse video and bold, the new ones bold, the others
// plain, and the headings in reverse video.
constexpr int kContextAttr = 0x07;
constexpr int kOldAttr = 0x4F;      // white on red
constexpr int kNewAttr = 0x0A;      // light green on black
constexpr int kOldNoteAttr = 0x4E;  // yellow on red
constexpr int kNewNoteAttr = 0x0E;  // yellow on black
constexpr int kHeadingAttr = 0x70;  // black on grey
constexpr int kGapAttr = 0x08;      // dark grey: dim
constexpr int kSummaryRows = 3;

void Put(int row, int col, const std::string& text, int attr) {
  Locate(row, col);
  PrintAttr(text, attr);
}

// The summary in rows of width, broken at blanks; a text longer than
// kSummaryRows rows ends in "...".
std::vector<std::string> Wrapped(const std::string& text, size_t width) {
  std::vector<std::string> rows;
  std::string rest = text;
  while (!rest.empty()) {
    if (rows.size() + 1 == kSummaryRows && rest.size() > width) {
      rows.push_back(rest.substr(0, width - 3) + "...");
      break;
    }
    size_t cut = rest.size();
    if (cut > width) {
      cut = rest.rfind(' ', width);
      if (cut == std::string::npos || cut < width / 2) cut = width;
    }
    rows.push_back(rest.substr(0, cut));
    rest = rest.substr(
        std::min(rest.size(), cut + (cut < rest.size() && rest[cut] == ' ')));
  }
  if (rows.empty()) rows.push_back("");
  return rows;
}

std::string Number(int n, int width) {
  if (n <= 0) return std::string(width, ' ');
  std::string s = std::to_string(n);
  return std::string(std::max(0, width - static_cast<int>(s.size())), ' ') + s;
}

int DisplayWidth(std::u32string_view chars) {
  int at = 0;
  for (char32_t c : chars) at += pc::ColumnsAt(c, at);
  return at;
}

struct Layout {
  int top = 0;      // first row of the list
  int rows = 0;     // rows of the list
  int width = 0;    // cells inside the frame
  int numbers = 0;  // columns of a line number
  int text = 0;     // cells of a line's text
};

void PaintRow(const Layout& l, int screenRow, const ChangeRow& r, int left) {
  using Kind = ChangeRow::Kind;
  Put(screenRow, 2, std::string(l.width, ' '), kContextAttr);
  Locate(screenRow, 2);
  if (r.kind == Kind::kHeading) {
    std::string text = " " + r.note;
    text.resize(l.width, ' ');
    PrintAttr(text, kHeadingAttr);
    return;
  }
  if (r.kind == Kind::kGap) {
    Put(screenRow, 2 + 2 * l.numbers + 5, "\xFA\xFA\xFA", kGapAttr);
    return;
  }
  const int attr = r.kind == Kind::kOld   ? kOldAttr
                   : r.kind == Kind::kNew ? kNewAttr
                                          : kContextAttr;
  const char sign = r.kind == Kind::kOld   ? '-'
                    : r.kind == Kind::kNew ? '+'
                                           : ' ';
  PrintAttr(" " + Number(r.oldNumber, l.numbers) + " " +
                Number(r.newNumber, l.numbers) + " " + sign + " ",
            attr);
  const int col = 2 + 2 * l.numbers + 5;
  DrawLineVC(screenRow, col, r.chars, left, l.text, attr);
  if (r.note.empty()) return;
  // The note stands after the text, where the line ends in the view.
  const int at = DisplayWidth(r.chars) - left + 1;
  if (at < 0 || at >= l.text) return;
  std::string note = "[" + r.note + "]";
  note.resize(std::min<size_t>(note.size(), l.text - at));
  Put(screenRow, col + at, note,
      r.kind == Kind::kOld ? kOldNoteAttr : kNewNoteAttr);
}

// The keys, where the editor's key bar was.
void PaintKeys() {
  Put(ScreenRows, 1, std::string(ScreenColumns, ' '), attr::kPanel);
  static const struct {
    const char* key;
    const char* label;
  } kKeys[] = {{"Esc", "Back"},
               {"\x18\x19 PgUp PgDn Home End", "Scroll"},
               {"\x1B\x1A", "Long lines"}};
  int col = 1;
  for (const auto& k : kKeys) {
    Put(ScreenRows, col, k.key, attr::kGrey);
    col += static_cast<int>(std::string(k.key).size());
    Put(ScreenRows, col + 1, k.label, attr::kPanel);
    col += static_cast<int>(std::string(k.label).size()) + 4;
  }
}

}  // namespace

void ChangesVC(const std::string& title, const std::string& summary, int count,
               int numberWidth, const std::function<ChangeRow(int)>& row) {
  const KeepScreenSize open;
  std::string saved(2 + 2 * ScreenColumns * (ScreenRows - 1), ' ');
  SaveRect(2, 1, ScreenRows, ScreenColumns, saved);

  Layout l;
  l.width = ScreenColumns - 2;
  l.numbers = numberWidth;
  l.text = std::max(1, l.width - 2 * numberWidth - 5);
  const std::vector<std::string> lines = Wrapped(summary, l.width - 2);
  const int s = static_cast<int>(lines.size());
  l.top = 4 + s;
  l.rows = ScreenRows - 2 - l.top + 1;

  DrawBox(2, 1, ScreenRows - 1, ScreenColumns, attr::kPanel, 2);
  std::string name = title.substr(0, std::max(0, ScreenColumns - 8));
  Put(2, std::max(2, (ScreenColumns - static_cast<int>(name.size())) / 2), name,
      attr::kPanel);
  for (int k = 0; k < s; ++k) Put(3 + k, 3, lines[k], attr::kPanel);
  Put(3 + s, 1, "\xC7" + std::string(l.width, '\xC4') + "\xB6", attr::kPanel);
  PaintKeys();

  const int lastTop = std::max(0, count - l.rows);
  const int step = ViewStep(l.text);
  int top = 0, left = 0;
  for (;;) {
    int widest = 0;
    for (int k = 0; k < l.rows; ++k) {
      if (top + k >= count) {
        Put(l.top + k, 2, std::string(l.width, ' '), kContextAttr);
        continue;
      }
      const ChangeRow r = row(top + k);
      widest = std::max(
          widest, DisplayWidth(r.chars) + static_cast<int>(r.note.size()) + 3);
      PaintRow(l, l.top + k, r, left);
    }
    // Where the list stands, on the bottom frame.
    std::string where =
        count == 0 ? std::string(" Nothing to list ")
                   : " " + std::to_string(top + 1) + "-" +
                         std::to_string(std::min(count, top + l.rows)) +
                         " of " + std::to_string(count) + " ";
    Put(ScreenRows - 1, 2, std::string(l.width, '\xCD'), attr::kPanel);
    Put(ScreenRows - 1, ScreenColumns - 2 - static_cast<int>(where.size()),
        where, attr::kPanel);

    int code = 0, ch = 0;
    KeyVC(code, ch);
    if (code == key::kEsc || code == key::kF10) break;
    if (code == key::kUp) top = std::max(0, top - 1);
    if (code == key::kDown) top = std::min(lastTop, top + 1);
    if (code == key::kPgUp) top = std::max(0, top - l.rows);
    if (code == key::kPgDn) top = std::min(lastTop, top + l.rows);
    if (code == key::kHome) top = 0;
    if (code == key::kEnd) top = lastTop;
    if (code == key::kLeft) left = std::max(0, left - step);
    if (code == key::kRight && widest > left + l.text) left += step;
  }
  RestoreRect(2, 1, saved);
}

}  // namespace kv
