// MessageVC: the eight fixed notices, the save question, the question
// before saving over a file changed on disk and the ones about a newer
// emergency copy and an interrupted save, each in a grey or red panel with a
// shadow and a double frame inside it.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

namespace {

// Every column below is one of the 80-column layout: the boxes move right
// with a wider screen here.
void Put(int row, int col, const std::string& text, int attr) {
  Locate(row, col + PopupColumnOffset());
  PrintAttr(text, attr);
}

// Outer panel with its shadow and the double frame one row and three
// columns inside it, both in attr.
void Boxes(int row1, int col1, int row2, int col2, int attr) {
  const int x = PopupColumnOffset();
  DrawBox(row1, col1 + x, row2, col2 + x, attr, 10);
  DrawBox(row1 + 1, col1 + 3 + x, row2 - 1, col2 - 3 + x, attr, 2);
}

// A file name longer than its box's inner frame keeps its end (the
// informative part) behind a "..." mark, so that it stays inside the frame.
std::string FitName(const std::string& name, int width) {
  if (static_cast<int>(name.size()) <= width) return name;
  return "..." + name.substr(name.size() - (width - 3));
}

// A box that waits for an answer is shown first, and whatever was typed
// before it showed is dropped: those keys were meant for what came before,
// and an Enter among them would answer unseen.
void ShowQuestion() {
  pc::CurrentConsole().Present();
  pc::CurrentConsole().DiscardTypeAhead();
}

void WaitForDismiss() {
  ShowQuestion();
  int code = 0, ch = 0;
  do {
    KeyVC(code, ch);
  } while (code != key::kF10 && code != key::kEnter && code != key::kEsc);
}

// Searching and not found: the box grows with the search text.
void SearchNotice(const std::string& title, const std::string& text,
                  const std::string& button, int code, int t) {
  int len = static_cast<int>(text.size());
  int w = len + 2;
  if (code == message::kSearching && w < 13) w = 13;
  if (code == message::kNotFound && w < 25) w = 25;
  int c = 39 - (w + 8) / 2;
  auto at = [&](const std::string& x, int k) {
    return c + w / 2 - static_cast<int>(x.size()) / 2 + k;
  };
  if (code == message::kSearching) {
    Boxes(t + 6, c, t + 11, c + w + 9, attr::kNotice);
    Put(t + 7, at(title, 5), title, attr::kNotice);
    Put(t + 8, 34, "Searching for", attr::kNotice);
    Put(t + 9, at(text, 4), "\"" + text + "\"", attr::kNotice);
    return;
  }
  Boxes(t + 10, c, t + 16, c + w + 9, attr::kRedNotice);
  Put(t + 11, at(title, 5), title, attr::kRedNotice);
  Put(t + 12, 28, "Could not find the string", attr::kRedNotice);
  Put(t + 13, at(text, 4), "\"" + text + "\"", attr::kRedNotice);
  Put(t + 14, at(button, 6), button, attr::kNotice);
}

// A question's red box, rows t+6 to t+5+height with the shadow below, its
// title on the first row inside; returns the screen it covers.
std::string OpenQuestion(const std::string& title, int height, int t) {
  std::string saved(2 + 2 * 52 * (height + 1), ' ');
  const int x = PopupColumnOffset();
  SaveRect(t + 6, 16 + x, t + 6 + height, 67 + x, saved);
  Boxes(t + 6, 16, t + 5 + height, 65, attr::kRedNotice);
  Put(t + 7, 38, title, attr::kRedNotice);
  return saved;
}

// The buttons of a question on one row: button i (1..count) from first[i]
// to last[i]; the row is painted red from first[1] to clearTo before the
// selected one is painted grey. With extraRow the last button stands alone
// on that row, below the others.
struct Buttons {
  int row = 0;
  int count = 0;
  int first[5] = {};
  int last[5] = {};
  int clearTo = 0;
  int extraRow = 0;
};

// The last button on a row of its own, centred under the others: the
// question's box is one row taller for it.
void AddExtraButton(Buttons& b, int row, const std::string& label) {
  const int n = static_cast<int>(label.size());
  ++b.count;
  b.extraRow = row;
  b.first[b.count] = 41 - n / 2;
  b.last[b.count] = 41 - n / 2 + n - 1;
  Put(row, b.first[b.count], label, attr::kRedNotice);
}

// A label given for a question's extra button (callers pass " " for none).
bool IsLabel(const std::string& text) {
  return text.find_first_not_of(' ') != std::string::npos;
}

// Left and Right move round the buttons of the row, Down to one on a row
// of its own and Up, Left or Right back; Enter answers with the selected
// one, Esc and F10 with escape; the screen under the box comes back.
int Answer(const Buttons& b, int selected, int escape, int t,
           const std::string& saved) {
  bool shown = false;
  const int x = PopupColumnOffset();
  // The row's buttons, so that the keys of the row answer as they did
  // before the lone one was added; and the one to go back to.
  const int onRow = b.extraRow ? b.count - 1 : b.count;
  int back = selected;
  for (;;) {
    PaintRect(b.row, b.first[1] + x, b.row, b.clearTo + x, attr::kRedNotice);
    const bool below = b.extraRow && selected == b.count;
    if (b.extraRow)
      PaintRect(b.extraRow, b.first[b.count] + x, b.extraRow,
                b.last[b.count] + x, attr::kRedNotice);
    PaintRect(below ? b.extraRow : b.row, b.first[selected] + x,
              below ? b.extraRow : b.row, b.last[selected] + x, attr::kNotice);
    // Shown once drawn: an Enter typed ahead would answer unseen.
    if (!shown) ShowQuestion(), shown = true;
    int code = 0, ch = 0;
    KeyVC(code, ch);
    if (below &&
        (code == key::kUp || code == key::kLeft || code == key::kRight)) {
      selected = back;
    } else if (code == key::kRight) {
      selected = selected == onRow ? 1 : selected + 1;
    } else if (code == key::kLeft) {
      selected = selected == 1 ? onRow : selected - 1;
    } else if (b.extraRow && code == key::kDown) {
      back = selected;
      selected = b.count;
    } else if (code == key::kEnter || code == key::kEsc || code == key::kF10) {
      RestoreRect(t + 6, 16 + x, saved);
      return code == key::kEnter ? selected : escape;
    }
  }
}

// Code 6: three buttons on one row, the first selected; Esc and F10 answer
// 3, go on editing. A fourth (extra, not blank) on the row below answers 4.
int SaveQuestion(const std::string& title, const std::string& b1,
                 const std::string& b2, const std::string& b3,
                 const std::string& extra, int t) {
  const std::string saved = OpenQuestion(title, IsLabel(extra) ? 7 : 6, t);
  Put(t + 8, 21, "You've made changes since the last save.", attr::kRedNotice);
  Put(t + 9, 22, b1 + " " + b2 + " " + b3, attr::kRedNotice);
  const int l1 = static_cast<int>(b1.size());
  const int l2 = static_cast<int>(b2.size());
  const int l3 = static_cast<int>(b3.size());
  Buttons b{t + 9,
            3,
            {0, 22, l1 + 23, l1 + l2 + 24},
            {0, l1 + 21, l1 + l2 + 22, l1 + l2 + l3 + 23},
            l1 + l2 + l3 + 24};
  if (IsLabel(extra)) AddExtraButton(b, t + 10, extra);
  return Answer(b, 1, 3, t, saved);
}

// Code 10: the file changed on disk since it was read; two buttons, the
// second (back to editing, the safe answer) selected at first. A third
// (extra, not blank) on the row below answers 3.
int ChangedQuestion(const std::string& title, const std::string& b1,
                    const std::string& b2, const std::string& extra, int t) {
  const std::string saved = OpenQuestion(title, IsLabel(extra) ? 7 : 6, t);
  Put(t + 8, 21, "The file has changed since it was read.", attr::kRedNotice);
  const int l1 = static_cast<int>(b1.size());
  const int l2 = static_cast<int>(b2.size());
  const int left = 20 + (42 - (l1 + l2 + 1)) / 2;
  Put(t + 9, left, b1 + " " + b2, attr::kRedNotice);
  Buttons b{t + 9,
            2,
            {0, left, left + l1 + 1},
            {0, left + l1 - 1, left + l1 + l2},
            left + l1 + l2};
  if (IsLabel(extra)) AddExtraButton(b, t + 10, extra);
  return Answer(b, 2, 2, t, saved);
}

// The rows of a text in a box width columns wide: each of its "\n" parts
// broken after a "/" or ", " where it can be (a path and its time), at most
// maxRows rows in all; a part too long for the rows left keeps its end
// behind "...", so that a file's own name always shows.
std::vector<std::string> TextRows(const std::string& text, size_t width,
                                  size_t maxRows) {
  std::vector<std::string> parts;
  for (size_t at = 0;;) {
    size_t end = text.find('\n', at);
    parts.push_back(text.substr(at, end == std::string::npos ? end : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  std::vector<std::string> rows;
  for (size_t p = 0; p < parts.size(); ++p) {
    const size_t later = parts.size() - p - 1;  // one row each at least
    const size_t room =
        maxRows > rows.size() + later ? maxRows - rows.size() - later : 1;
    std::string rest = parts[p];
    bool hard = false;
    if (rest.size() > room * width) {
      rest = "..." + rest.substr(rest.size() - (room * width - 3));
      hard = true;
    }
    while (rest.size() > width) {
      size_t cut = width;
      if (!hard) {
        size_t slash = rest.rfind('/', width - 1);
        size_t comma = rest.rfind(", ", width - 2);
        size_t best = std::max(slash == std::string::npos ? 0 : slash + 1,
                               comma == std::string::npos ? 0 : comma + 2);
        if (best >= width / 2) cut = best;
      }
      std::string row = rest.substr(0, cut);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      rows.push_back(row);
      rest = rest.substr(cut);
    }
    rows.push_back(rest);
  }
  if (rows.size() > maxRows) rows.resize(maxRows);
  return rows;
}

// Codes 11 and 14: a file left behind for a document (a newer emergency
// copy; what an interrupted save left) under heading, text naming it in as
// many rows as it takes. Three buttons, the first (take it back) selected
// at first; Esc and F10 answer 2, leave it alone.
int LeftoverQuestion(const std::string& title, const std::string& heading,
                     const std::string& text, const std::string& b1,
                     const std::string& b2, const std::string& b3, int t) {
  const std::vector<std::string> rows = TextRows(text, 40, 7);
  const int n = static_cast<int>(rows.size());
  const std::string saved = OpenQuestion(title, 6 + n, t);
  Put(t + 8, 41 - static_cast<int>(heading.size()) / 2, heading,
      attr::kRedNotice);
  for (int r = 0; r < n; ++r)
    Put(t + 9 + r, 41 - static_cast<int>(rows[r].size()) / 2, rows[r],
        attr::kRedNotice);
  const int l1 = static_cast<int>(b1.size());
  const int l2 = static_cast<int>(b2.size());
  const int l3 = static_cast<int>(b3.size());
  const int left = 20 + (42 - (l1 + l2 + l3 + 2)) / 2;
  Put(t + 9 + n, left, b1 + " " + b2 + " " + b3, attr::kRedNotice);
  const Buttons b{t + 9 + n,
                  3,
                  {0, left, left + l1 + 1, left + l1 + l2 + 2},
                  {0, left + l1 - 1, left + l1 + l2, left + l1 + l2 + l3 + 1},
                  left + l1 + l2 + l3 + 1};
  return Answer(b, 1, 2, t, saved);
}

// Code 17: the file could not be saved; the name and the system's words,
// then three buttons, the first (save again) selected at first.
int SaveFailedQuestion(const std::string& title, const std::string& text,
                       const std::string& b1, const std::string& b2,
                       const std::string& b3, int t) {
  const size_t cut = text.find('\n');
  const std::string name = FitName(text.substr(0, cut), 40);
  std::string reason =
      cut == std::string::npos ? std::string() : text.substr(cut + 1);
  reason = reason.substr(0, 42);
  const std::string saved = OpenQuestion(title, 8, t);
  Put(t + 8, 31, "Can't save the file", attr::kRedNotice);
  Put(t + 9, 41 - static_cast<int>(name.size()) / 2, name, attr::kRedNotice);
  Put(t + 10, 41 - static_cast<int>(reason.size()) / 2, reason,
      attr::kRedNotice);
  const int l1 = static_cast<int>(b1.size());
  const int l2 = static_cast<int>(b2.size());
  const int l3 = static_cast<int>(b3.size());
  const int left = 20 + (42 - (l1 + l2 + l3 + 2)) / 2;
  Put(t + 11, left, b1 + " " + b2 + " " + b3, attr::kRedNotice);
  const Buttons b{t + 11,
                  3,
                  {0, left, left + l1 + 1, left + l1 + l2 + 2},
                  {0, left + l1 - 1, left + l1 + l2, left + l1 + l2 + l3 + 1},
                  left + l1 + l2 + l3 + 1};
  return Answer(b, 1, 4, t, saved);
}

// Code 15: saving under a name that exists; two buttons, the second
// (keep the file) selected at first.
int ReplaceQuestion(const std::string& title, const std::string& text,
                    const std::string& b1, const std::string& b2, int t) {
  const std::string saved = OpenQuestion(title, 7, t);
  const std::string name = FitName(text, 40);
  Put(t + 8, 41 - static_cast<int>(name.size()) / 2, name, attr::kRedNotice);
  Put(t + 9, 30, "exists. Replace it?", attr::kRedNotice);
  const int l1 = static_cast<int>(b1.size());
  const int l2 = static_cast<int>(b2.size());
  const int left = 20 + (42 - (l1 + l2 + 1)) / 2;
  Put(t + 10, left, b1 + " " + b2, attr::kRedNotice);
  const Buttons b{t + 10,
                  2,
                  {0, left, left + l1 + 1},
                  {0, left + l1 - 1, left + l1 + l2},
                  left + l1 + l2};
  return Answer(b, 2, 2, t, saved);
}

// Codes 41 and 42: heading (none when empty) over text in as many rows as
// it takes, then two buttons, the second (the safe answer) selected at
// first; Esc and F10 answer 2.
int TwoAnswers(const std::string& title, const std::string& heading,
               const std::string& text, const std::string& b1,
               const std::string& b2, int t) {
  const std::vector<std::string> rows = TextRows(text, 40, 7);
  const int n = static_cast<int>(rows.size());
  const int top = heading.empty() ? t + 8 : t + 9;
  const std::string saved = OpenQuestion(title, top + n - t - 3, t);
  if (!heading.empty())
    Put(t + 8, 41 - static_cast<int>(heading.size()) / 2, heading,
        attr::kRedNotice);
  for (int r = 0; r < n; ++r)
    Put(top + r, 41 - static_cast<int>(rows[r].size()) / 2, rows[r],
        attr::kRedNotice);
  const int l1 = static_cast<int>(b1.size());
  const int l2 = static_cast<int>(b2.size());
  const int left = 20 + (42 - (l1 + l2 + 1)) / 2;
  Put(top + n, left, b1 + " " + b2, attr::kRedNotice);
  const Buttons b{top + n,
                  2,
                  {0, left, left + l1 + 1},
                  {0, left + l1 - 1, left + l1 + l2},
                  left + l1 + l2};
  return Answer(b, 2, 2, t, saved);
}

// Codes 13 and 16: why a line or the document was left as it is, three
// rows of text.
void LineNotice(const std::string& title, const std::string& button, int code,
                int t) {
  static const char* const kInsert[] = {
      "The cut line holds characters",
      "this file's encoding lacks:", "it is not inserted."};
  static const char* const kRecode[] = {
      "The document holds characters",
      "the chosen encoding lacks:", "it stays as it is."};
  static const char* const kReplace[] = {
      "The replacement holds characters",
      "this file's encoding lacks:", "nothing is replaced."};
  static const char* const kRefused[] = {"kvedit.ctl may be written by",
                                         "others: the check it names",
                                         "is not run."};
  const char* const* rows = code == message::kCantInsert     ? kInsert
                            : code == message::kCantRecode   ? kRecode
                            : code == message::kCheckRefused ? kRefused
                                                             : kReplace;
  Boxes(t + 10, 22, t + 17, 58, attr::kRedNotice);
  Put(t + 11, 38, title, attr::kRedNotice);
  for (int k = 0; k < 3; ++k) {
    const std::string row = rows[k];
    Put(t + 12 + k, 40 - static_cast<int>(row.size()) / 2, row,
        attr::kRedNotice);
  }
  Put(t + 15, 39, button, attr::kNotice);
}

}  // namespace

int MessageVC(const std::string& title, const std::string& text,
              const std::string& button1, const std::string& button2,
              const std::string& button3, int code) {
  const KeepScreenSize open;
  int t = (ScreenRows - 25) / 2;
  switch (code) {
    case message::kSearching:
    case message::kNotFound:
      SearchNotice(title, text, button1, code, t);
      break;
    case message::kReading:
    case message::kSaving:
    case message::kChecking: {
      std::string name = FitName(text, code == message::kSaving ? 16 : 18);
      Boxes(t + 6, 28, t + 11, code == message::kSaving ? 52 : 53,
            attr::kNotice);
      Put(t + 7, 38, title, attr::kNotice);
      Put(t + 8, 33,
          code == message::kReading    ? "Reading the file"
          : code == message::kChecking ? "Checking the file"
                                       : "Saving the file",
          attr::kNotice);
      Put(t + 9, 41 - static_cast<int>(name.size()) / 2, name, attr::kNotice);
      break;
    }
    case message::kTooLarge: {
      // No size is too large but one memory cannot hold.
      std::string name = FitName(text, 22);
      Boxes(t + 10, 25, t + 16, 56, attr::kRedNotice);
      Put(t + 11, 38, title, attr::kRedNotice);
      Put(t + 12, 31, "Not enough memory for", attr::kRedNotice);
      Put(t + 13, 41 - static_cast<int>(name.size()) / 2, name,
          attr::kRedNotice);
      Put(t + 14, 39, button1, attr::kNotice);
      break;
    }
    case message::kCantRead:
    case message::kCantSave: {
      std::string name = FitName(text, 20);
      Boxes(t + 10, 26, t + 16, 54, attr::kRedNotice);
      Put(t + 11, 38, title, attr::kRedNotice);
      Put(t + 12, 31,
          code == message::kCantRead ? "Can't read the file"
                                     : "Can't save the file",
          attr::kRedNotice);
      Put(t + 13, 41 - static_cast<int>(name.size()) / 2, name,
          attr::kRedNotice);
      Put(t + 14, 39, button1, attr::kNotice);
      break;
    }
    case message::kCantInsert:
    case message::kCantRecode:
    case message::kCantReplace:
    case message::kCheckRefused:
      LineNotice(title, button1, code, t);
      break;
    case message::kSaveQuestion:
      return SaveQuestion(title, button1, button2, button3, text, t);
    case message::kChangedOnDisk:
      return ChangedQuestion(title, button1, button2, text, t);
    case message::kNewerCopy:
      return LeftoverQuestion(title,
                              "The file has a newer emergency copy:", text,
                              button1, button2, button3, t);
    case message::kInterruptedSave:
      return LeftoverQuestion(title, "A save of this file was interrupted.",
                              text, button1, button2, button3, t);
    case message::kSaveFailed:
      return SaveFailedQuestion(title, text, button1, button2, button3, t);
    case message::kReplaceFile:
      return ReplaceQuestion(title, text, button1, button2, t);
    case message::kCheckFailed:
      return TwoAnswers(title, "The check did not pass:", text, button1,
                        button2, t);
    case message::kBeingEdited:
      return TwoAnswers(title, "", text, button1, button2, t);
    default:
      return 0;
  }
  if (code == message::kSearching || code == message::kReading ||
      code == message::kSaving || code == message::kChecking) {
    // A progress notice stays up while the caller works: show it if the
    // work takes long enough to be seen, not only at the next key wait.
    pc::CurrentConsole().PresentSoon();
  } else {
    WaitForDismiss();
  }
  return 0;
}

}  // namespace kv
