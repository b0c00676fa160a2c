// The title bar and the text window.
#include "document/document.h"
#include "editor/edit_state.h"
#include "platform/pool.h"
#include "screen/fields.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv::edit {

void PaintTitleBar(const EditState& st, const std::string& title) {
  Locate(1, 1);
  PrintAttr(std::string(80, ' '), attr::kPanel);
  // A long path would run on into the rows below; the bar shows what fits.
  PrintAttr(title.substr(0, 80), attr::kPanel);
  Locate(1, 62);
  PrintAttr(FreeMemoryText(FreeMemory()) + " Free", attr::kPanel);
  Locate(1, 42);
  PrintAttr("Line 1     Col 1", attr::kPanel);
  if (st.HasSections) {
    Locate(ScreenRows, 10);
    PrintAttr("Sect.", attr::kPanel);
  }
}

void ShowLineNumber(const EditState& st) {
  std::string field = " " + std::to_string(CurrentLine(st)) + "   ";
  Locate(1, 46);
  PrintAttr(field.substr(0, 5), attr::kPanel);
}

namespace {

void PaintModifiedMark() {
  Locate(1, 39);
  PrintAttr("*", attr::kPanel);
}

}  // namespace

void MarkModified(EditState& st) {
  if (st.Modified) return;
  PaintModifiedMark();
  st.Modified = true;
}

void ShowFieldState(int column, bool firstChange) {
  // The mark shows as soon as the line is typed on; whether the document
  // stays modified is decided when the field returns.
  if (firstChange) PaintModifiedMark();
  // The column figure: " 7 ", " 42", " 80".
  Locate(1, 56);
  PrintAttr((" " + std::to_string(column) + " ").substr(0, 3), attr::kPanel);
}

void PaintLine(const EditState& st, int row, int i) {
  DrawLineVC(row, 1, st.lines[i]);
  if (IsLongLine(st.lines, i)) MarkLongLineVC(row, 80);
}

void Redraw(const EditState& st) {
  const int h = TextRows();
  ScrollRect(2, 1, ScreenRows - 1, 80, attr::kDesktop,
             ScrollOp(kScrollDown, h));
  for (int i = st.TopLine; i <= st.BottomLine; ++i)
    PaintLine(st, i - st.TopLine + 2, i);
}

}  // namespace kv::edit
