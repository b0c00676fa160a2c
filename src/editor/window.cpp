// The title bar and the text window.
//
// The title bar, at 80 columns (wider screens move everything from the "*"
// on right by the extra columns, which the name field takes):
//   1-38  "Edit: " and the path, shortened from the left with "..." so that
//         the file's own name stays whole where it fits
//   39    "*" while the document differs from the file
//   42    "Line", its number from 46 (a blank, then every digit; the field
//         is as wide as the document's last line number needs, at least 5)
//   53    "Col" (further right only when the line field needs it), the
//         cursor's display column from 3 after it, up to column 60
//   62-73 the free memory, "NNNNNNK Free"
//   75-80 the document's encoding, code page 866 too
// A column figure that needs more room than is left before column 61 (one
// of a very long line, or a wide line field) pulls the "*", Line and Col
// left into the name field; it stays so for the run.
#include <algorithm>

#include "document/document.h"
#include "editor/edit_state.h"
#include "platform/console/console.h"
#include "platform/process/pool.h"
#include "platform/text/text.h"
#include "screen/fields.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv::edit {

namespace {

constexpr int kNameWidth = 38;

// Where the title bar's fields stand in this run.
struct TitleLayout {
  int shift = 0;      // the columns past 80
  int pull = 0;       // the columns the name field gave to Line and Col
  int lineWidth = 5;  // the line number's field
  int colLabel = 53;  // "Col"
  int colRoom = 5;    // the column figure's field, a blank and its digits
};
TitleLayout layout;
// The run the bar shows, the digits its widest column figure needed, and
// whether its "*" is up: the bar is laid out again from the field's watch.
const EditState* titled = nullptr;
int columnDigits = 0;
bool markShown = false;

int Digits(long n) { return static_cast<int>(std::to_string(n).size()); }

void SetLayout(int lineCount) {
  layout.shift = std::max(TextColumns() - 80, 0);
  layout.lineWidth = std::max(5, 1 + Digits(lineCount));
  const int label = std::max(53, 46 + layout.lineWidth + 1);
  // The figure ends by column 60: a blank before the free memory.
  const int room = 61 - (label + 3);
  layout.pull = std::max(0, 1 + columnDigits - room);
  layout.colRoom = room + layout.pull;
  layout.colLabel = layout.shift + label - layout.pull;
}

// Where the fields from the "*" on stand, at 80 columns.
int FieldColumn(int at80) { return at80 + layout.shift - layout.pull; }

// The title cut to the name field: the path's start gives way to "...",
// so that the file's own name stays whole where it fits.
std::string NameField(const std::string& title, int width) {
  if (static_cast<int>(title.size()) <= width) return title;
  const size_t prefix = std::min<size_t>(6, title.size());  // "Edit: "
  const int room = width - static_cast<int>(prefix) - 3;
  if (room <= 0) return title.substr(0, width);
  return title.substr(0, prefix) + "..." + title.substr(title.size() - room);
}

void PaintModifiedMark(bool shown) {
  // The screen may have just taken a new width, the bar not yet laid out
  // again (the line typed before a resize is put in first): the mark goes
  // where the new layout has it, never past the screen's edge.
  markShown = shown;
  Locate(1, 39 + std::max(TextColumns() - 80, 0) - layout.pull);
  PrintAttr(shown ? "*" : " ", attr::kPanel);
}

}  // namespace

void BeginTitleBar(const EditState& st, const std::string& title) {
  columnDigits = 0;
  PaintTitleBar(st, title);
}

void PaintTitleBar(const EditState& st, const std::string& title) {
  titled = &st;
  SetLayout(std::max(st.lines.UBound(), TextRows()));
  const int w = TextColumns();
  Locate(1, 1);
  PrintAttr(std::string(w, ' '), attr::kPanel);
  Locate(1, 1);
  // The path's bytes shown as the terminal's letters.
  PrintAttr(
      NameField(pc::NameShown(title), kNameWidth + layout.shift - layout.pull),
      attr::kPanel);
  Locate(1, 62 + layout.shift);
  PrintAttr(FreeMemoryText(std::max(FreeMemory(), 0L)) + " Free", attr::kPanel);
  Locate(1, 75 + layout.shift);
  PrintAttr(pc::EncodingName(st.lines.Encoding()), attr::kPanel);
  Locate(1, FieldColumn(42));
  PrintAttr("Line", attr::kPanel);
  Locate(1, layout.colLabel);
  PrintAttr("Col", attr::kPanel);
  ShowLineNumber(st);
  ShowFieldState(1, false);
  // The key bar: the keys the editor has beside the frame's.
  static const struct {
    int col;
    const char* label;
  } kLabels[] = {{18, "Mark"}, {26, "Replac"}, {34, "Copy"},
                 {42, "Move"}, {58, "Delete"}, {66, "Menu"}};
  for (const auto& l : kLabels) {
    Locate(ScreenRows, l.col);
    PrintAttr(l.label, attr::kPanel);
  }
  if (st.HasSections) {
    Locate(ScreenRows, 10);
    PrintAttr("Sect.", attr::kPanel);
  }
}

void ShowLineNumber(const EditState& st) {
  // Lines added since the bar was laid out may need a wider field: laid
  // out again, so that no digit is cut and the later fields move right.
  if (1 + Digits(std::max(st.lines.UBound(), TextRows())) > layout.lineWidth) {
    PaintTitleBar(st, st.title);
    ShowModifiedMark(st);
    return;
  }
  std::string field = " " + std::to_string(CurrentLine(st));
  field.resize(layout.lineWidth, ' ');
  Locate(1, FieldColumn(46));
  PrintAttr(field, attr::kPanel);
}

void MarkModified(EditState& st) {
  if (st.Modified) return;
  PaintModifiedMark(true);
  st.Modified = true;
}

void ShowModifiedMark(const EditState& st) { PaintModifiedMark(st.Modified); }

void ShowFieldState(int column, bool firstChange) {
  // The mark shows as soon as the line is typed on; whether the document
  // stays modified is decided when the field returns.
  if (firstChange) PaintModifiedMark(true);
  // The column figure: " 7 ", " 42", " 80", " 150".
  std::string figure = " " + std::to_string(column);
  if (static_cast<int>(figure.size()) > layout.colRoom && titled) {
    // More digits than the field holds: laid out again with room for them.
    columnDigits = static_cast<int>(figure.size()) - 1;
    const bool mark = markShown;
    PaintTitleBar(*titled, titled->title);
    PaintModifiedMark(mark);
  }
  // Blanks up to the free memory figure clear what a wider one left.
  if (static_cast<int>(figure.size()) < layout.colRoom)
    figure.resize(layout.colRoom, ' ');
  Locate(1, layout.colLabel + 3);
  PrintAttr(figure, attr::kPanel);
}

void PaintLine(const EditState& st, int row, int i) {
  DrawLineVC(row, 1, LineChars(st.lines, i), st.Left, TextColumns(),
             IsMarked(st, i) ? attr::kMarked : 0);
}

void Redraw(const EditState& st) {
  const int h = TextRows();
  ScrollRect(2, 1, ScreenRows - 1, TextColumns(), attr::kDesktop,
             ScrollOp(kScrollDown, h));
  for (int i = st.TopLine; i <= st.BottomLine; ++i)
    PaintLine(st, i - st.TopLine + 2, i);
}

void ShowBarNotice(EditState& st, const std::string& text) {
  const int w = TextColumns();
  if (st.barUnder.empty()) {
    st.barUnder.assign(2 + 2 * w, ' ');
    SaveRect(ScreenRows, 1, ScreenRows, w, st.barUnder);
  }
  std::string shown = text.substr(0, w);
  shown.resize(w, ' ');
  Locate(ScreenRows, 1);
  PrintAttr(shown, attr::kNotice);
}

void TakeDownBarNotice(EditState& st) {
  if (st.barUnder.empty()) return;
  RestoreRect(ScreenRows, 1, st.barUnder);
  st.barUnder.clear();
}

void RepaintAll(EditState& st) {
  TakeDownBarNotice(st);
  FrameVC(" KORVEL Configurations Editor");
  PaintTitleBar(st, st.title);
  if (st.Modified) ShowModifiedMark(st);
  Redraw(st);
  pc::CurrentConsole().Repaint();
}

void LayOut(EditState& st) {
  const int h = TextRows();
  const int line = CurrentLine(st);
  if (st.LineCount < h) {
    st.lines.Resize(h);
    st.LineCount = h;
  }
  if (st.CursorRow > h) {
    st.CursorRow = h;
    st.TopLine = line - h + 1;
  }
  st.BottomLine = st.TopLine + h - 1;
  if (st.BottomLine > st.LineCount) {
    st.BottomLine = st.LineCount;
    st.TopLine = st.LineCount - h + 1;
    st.CursorRow = line - st.TopLine + 1;
  }
  // A notice on the old key bar goes with it.
  st.barUnder.clear();
  ShowCursorColumn(st);
  RepaintAll(st);
}

void ShowCursorColumn(EditState& st) {
  const std::u32string chars = LineChars(st.lines, CurrentLine(st));
  const size_t at = pc::CharAtColumn(chars, std::max(CursorColumn, 1) - 1);
  st.Left = ViewShowing(st.Left, pc::ColumnOfChar(chars, at), TextColumns());
}

}  // namespace kv::edit
