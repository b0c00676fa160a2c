// ListVC: the pick list of the file menu and the section index. A framed
// pop-up with the program's header, a highlight bar, paging, F7 search and
// F1 for the list's key summary; the screen under it comes back when it
// closes.
#include <algorithm>
#include <string>

#include "platform/text/text.h"
#include "screen/find_text.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

std::string AuthorLine;

namespace {

// One open list box: its place (r, c), n entries, N rows shown, content
// width w; entries t..b are shown and the bar is on list row p.
struct ListWindow {
  int r, c, n, rows, w;
  int t, b, p;
};

int Len(const std::string& s) { return static_cast<int>(s.size()); }

void Put(int row, int col, const std::string& text, int attr) {
  Locate(row, col);
  PrintAttr(text, attr);
}

void PaintBar(const ListWindow& lw, int attr) {
  int row = lw.r + 4 + lw.p;
  PaintRect(row, lw.c + 5, row, lw.c + lw.w + 4, attr);
}

void ScrollList(const ListWindow& lw, int op) {
  ScrollRect(lw.r + 5, lw.c + 5, lw.r + lw.rows + 4, lw.c + lw.w + 4,
             attr::kPanel, op);
}

// What of a line fits inside the frame; only a window narrowed to the
// screen cuts anything.
std::string Shown(const ListWindow& lw, const std::string& line) {
  return line.substr(0, lw.w - 2);
}

// Entry k on list row i.
void PrintEntry(const ListWindow& lw, const TextArray& entries, int k, int i) {
  Put(lw.r + 4 + i, lw.c + 6, Shown(lw, entries[k]), attr::kPanel);
}

void DrawFrame(const ListWindow& lw, const std::string& title) {
  int r = lw.r, c = lw.c, w = lw.w;
  DrawBox(r, c, r + lw.rows + 6, c + w + 9, attr::kPanel, 10);
  DrawBox(r + 1, c + 3, r + lw.rows + 5, c + w + 6, attr::kPanel, 2);
  Put(r + 1, c + w / 2 + 1, title, attr::kPanel);
  const std::string title1 = Shown(lw, TitleLine);
  const std::string title2 = Shown(lw, AuthorLine);
  Put(r + 2, c + w / 2 - Len(title1) / 2 + 5, title1, attr::kPanel);
  Put(r + 3, c + w / 2 - Len(title2) / 2 + 5, title2, attr::kPanel);
  Put(r + 4, c + 3, "\xC7" + std::string(w + 2, '\xC4') + "\xB6", attr::kPanel);
}

void DrawEntries(const ListWindow& lw, const TextArray& entries) {
  ScrollList(lw, ScrollOp(kScrollDown, lw.rows));
  for (int k = lw.t; k <= lw.b; ++k) PrintEntry(lw, entries, k, k - lw.t + 1);
}

// Entry k at the top under the bar; near the end the window stops at the
// last entry and the bar moves down to k.
void ShowFrom(ListWindow& lw, int k) {
  lw.t = k;
  lw.b = k + lw.rows - 1;
  lw.p = 1;
  if (lw.b > lw.n) {
    lw.p = lw.b - lw.n + 1;
    lw.b = lw.n;
    lw.t = lw.n - lw.rows + 1;
  }
}

// F7: the prompt, then the entries from the one under the bar to the end and
// round from the first. True when the window moved to a found entry.
bool Search(ListWindow& lw, const TextArray& entries) {
  int key = 0;
  SearchPromptVC(" List ", SearchText, key);
  if (key != key::kEnter || SearchText.empty()) return false;
  int m = (ScreenRows - 25) / 2;
  const int x = PopupColumnOffset();
  std::string saved(1876, ' ');
  SaveRect(m + 6, 2 + x, m + 17, 79 + x, saved);
  const std::string text = pc::Cp866Text(SearchText);
  MessageVC(" List ", text, "", "", "", message::kSearching);
  int here = lw.t + lw.p - 1;
  int found = 0;
  for (int k = here; k <= lw.n && !found; ++k)
    if (FindText(1, entries[k], text) > 0) found = k;
  for (int k = 1; k < here && !found; ++k)
    if (FindText(1, entries[k], text) > 0) found = k;
  if (!found) MessageVC(" List ", text, " Ok ", "", "", message::kNotFound);
  RestoreRect(m + 6, 2 + x, saved);
  if (!found) return false;
  ShowFrom(lw, found);
  return true;
}

int ContentWidth(const TextArray& entries) {
  int widest = std::max({1, Len(TitleLine), Len(AuthorLine)});
  for (int k = 1; k <= entries.UBound(); ++k)
    widest = std::max(widest, Len(entries[k]));
  return widest + 2;
}

}  // namespace

void ListVC(const std::string& title, const TextArray& entries, int row,
            int col, int& rows, int& index, int& key) {
  ListWindow lw{};
  lw.n = entries.UBound();
  if (rows > lw.n) rows = lw.n;
  if (lw.n < 1) {
    // Nothing to pick: closed at once, as with Esc.
    index = 0;
    key = key::kEsc;
    return;
  }
  lw.r = row;
  lw.c = col + PopupColumnOffset();
  lw.rows = rows;
  lw.w = ContentWidth(entries);
  // A long authorship setting or control-file line would push the window
  // and its shadow past the last column, where the separator and the header
  // lines wrap onto rows that are not saved: narrow it to the screen, and
  // to the 256 columns a save buffer holds.
  const int widest = std::min(ScreenColumns - 11 - lw.c, 256 - 12);
  if (lw.w > widest) lw.w = std::max(widest, 3);

  std::string saved((lw.rows + 8) * (lw.w + 12) * 2 + 4, ' ');
  SaveRect(lw.r, lw.c, lw.r + lw.rows + 7, lw.c + lw.w + 11, saved);
  DrawFrame(lw, title);
  if (index > lw.n) index = lw.n;
  if (index < 1) {
    lw.t = 1;
    lw.b = lw.rows;
    lw.p = 1;
  } else {
    ShowFrom(lw, index);
  }
  DrawEntries(lw, entries);

  for (;;) {
    PaintBar(lw, attr::kGrey);
    int code = 0, ch = 0;
    KeyVC(code, ch);
    bool jump = false;
    switch (code) {
      case key::kUp:
      case ShiftUpCode:
        if (lw.p > 1) {
          PaintBar(lw, attr::kPanel);
          --lw.p;
        } else if (lw.t > 1) {
          PaintBar(lw, attr::kPanel);
          --lw.t, --lw.b;
          ScrollList(lw, ScrollOp(kScrollDown, 1));
          PrintEntry(lw, entries, lw.t, 1);
        }
        break;
      case key::kDown:
      case ShiftDownCode:
        if (lw.p < lw.rows) {
          PaintBar(lw, attr::kPanel);
          ++lw.p;
        } else if (lw.b < lw.n) {
          PaintBar(lw, attr::kPanel);
          ++lw.t, ++lw.b;
          ScrollList(lw, ScrollOp(kScrollUp, 1));
          PrintEntry(lw, entries, lw.b, lw.rows);
        }
        break;
      case key::kPgUp:
        if (lw.t > 1) {
          lw.p = 1;
          lw.t -= lw.rows - 1;
          lw.b -= lw.rows - 1;
          if (lw.t < 1) lw.t = 1, lw.b = lw.rows;
          jump = true;
        }
        break;
      case key::kPgDn:
        if (lw.b < lw.n) {
          lw.p = lw.rows;
          lw.t += lw.rows - 1;
          lw.b += lw.rows - 1;
          if (lw.b > lw.n) lw.t = lw.n - lw.rows + 1, lw.b = lw.n;
          jump = true;
        }
        break;
      case key::kHome:
      case key::kCtrlHome:
        if (lw.t > 1) {
          lw.p = 1, lw.t = 1, lw.b = lw.rows;
          jump = true;
        }
        break;
      case key::kEnd:
      case key::kCtrlEnd:
        if (lw.b < lw.n) {
          lw.p = lw.rows, lw.t = lw.n - lw.rows + 1, lw.b = lw.n;
          jump = true;
        }
        break;
      case key::kEnter:
      case key::kEsc:
      case key::kF10:
      case ResizeCode:  // the caller lays out its screen and the list again
        RestoreRect(lw.r, lw.c, saved);
        index = lw.t + lw.p - 1;
        key = code;
        return;
      case key::kF7:
        PaintBar(lw, attr::kPanel);
        jump = Search(lw, entries);
        break;
      case key::kF1:  // the key bar under every list offers it
        HelpVC(2);
        break;
      default:
        break;
    }
    if (jump) DrawEntries(lw, entries);
  }
}

}  // namespace kv
