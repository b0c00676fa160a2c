// The placement rule and the section list (at the start of a run and on F2).
#include <algorithm>

#include "document/document.h"
#include "editor/edit_state.h"
#include "screen/keys.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv::edit {

void PlaceOnLine(EditState& st, int line) {
  const int h = TextRows();
  line = std::max(line, 1);
  st.TopLine = line;
  st.BottomLine = line + h - 1;
  st.CursorRow = 1;
  if (st.LineCount < st.BottomLine) {  // among the last H lines, or beyond
    st.CursorRow = std::min(st.BottomLine - st.LineCount + 1, h);
    st.BottomLine = st.LineCount;
    st.TopLine = st.LineCount - h + 1;
  }
  ShowCursorColumn(st);
  Redraw(st);
}

void PickSection(EditState& st) {
  const int row = 3 + (ScreenRows - 25) / 3;
  // The box with its shadow takes rows row..row+N+7: keep it on the screen.
  int rows = std::min(ScreenRows - 12, ScreenRows - 7 - row);
  int key = 0;
  ListVC(" Sections ", st.sections, row, 10, rows, st.SectionPick, key);
  if (key == ResizeCode) {
    // The window at the new size, and the list again over it.
    LayOut(st);
    return PickSection(st);
  }
  if (key == key::kEnter)
    PlaceOnLine(st, SectionLineNumber(st.sections[st.SectionPick]));
}

}  // namespace kv::edit
