// The movement keys. A move by one line at the window's edge scrolls the
// window and paints the one line that comes in; page moves and jumps redraw.
#include "editor/edit_state.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv::edit {

void MoveUp(EditState& st) {
  if (st.CursorRow > 1) {
    --st.CursorRow;
  } else if (st.TopLine > 1) {
    --st.TopLine;
    --st.BottomLine;
    ScrollRect(2, 1, ScreenRows - 1, TextColumns(), attr::kComment,
               ScrollOp(kScrollDown, 1));
    PaintLine(st, 2, st.TopLine);
  }
}

bool CursorDown(EditState& st) {
  if (st.CursorRow < TextRows()) {
    ++st.CursorRow;
  } else if (st.LineCount > st.BottomLine) {
    ++st.TopLine;
    ++st.BottomLine;
    return true;
  }
  return false;
}

void MoveDown(EditState& st) {
  if (!CursorDown(st)) return;
  ScrollRect(2, 1, ScreenRows - 1, TextColumns(), attr::kComment,
             ScrollOp(kScrollUp, 1));
  PaintLine(st, ScreenRows - 1, st.BottomLine);
}

// A page is one line less than the window, so one line stays in view.
void PageUp(EditState& st) {
  if (st.TopLine <= 1) return;
  const int h = TextRows();
  st.CursorRow = 1;
  st.TopLine -= h - 1;
  st.BottomLine -= h - 1;
  if (st.TopLine < 1) {
    st.TopLine = 1;
    st.BottomLine = h;
  }
  Redraw(st);
}

void PageDown(EditState& st) {
  if (st.LineCount <= st.BottomLine) return;
  const int h = TextRows();
  st.CursorRow = h;
  st.TopLine += h - 1;
  st.BottomLine += h - 1;
  if (st.LineCount < st.BottomLine) {
    st.BottomLine = st.LineCount;
    st.TopLine = st.LineCount - h + 1;
  }
  Redraw(st);
}

void ToFirstWindow(EditState& st) {
  if (st.TopLine <= 1) return;
  st.CursorRow = 1;
  st.TopLine = 1;
  st.BottomLine = TextRows();
  Redraw(st);
}

void ToLastWindow(EditState& st) {
  if (st.LineCount <= st.BottomLine) return;
  st.CursorRow = TextRows();
  st.TopLine = st.LineCount - TextRows() + 1;
  st.BottomLine = st.LineCount;
  Redraw(st);
}

}  // namespace kv::edit
