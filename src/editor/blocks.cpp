// Blocks of lines: F3 (or Shift+Up and Shift+Down) marks the lines the
// cursor moves over; F5 copies them before the cursor's line, F6 moves them
// there, F8 deletes them into the line buffer, Ctrl+Y cuts them, Ins puts
// or takes the ';' mark on each; Esc drops the mark. Each is one change,
// and the lines keep their bytes and ends.
#include <algorithm>

#include "document/document.h"
#include "editor/edit_state.h"
#include "editor/editor.h"
#include "platform/console/console.h"
#include "screen/keys.h"
#include "shared.h"

namespace kv::edit {

bool MarkedRange(const EditState& st, int& first, int& last) {
  if (st.marking == Marking::kNone) return false;
  first = std::min(st.markFrom, st.markTo);
  last = std::max(st.markFrom, st.markTo);
  last = std::min(last, st.LineCount);
  return first <= last;
}

bool IsMarked(const EditState& st, int i) {
  int first = 0, last = 0;
  return MarkedRange(st, first, last) && i >= first && i <= last;
}

void DropMark(EditState& st) {
  if (st.marking == Marking::kNone) return;
  st.marking = Marking::kNone;
  Redraw(st);
}

void FollowMark(EditState& st) {
  if (st.marking != Marking::kMarking || st.markTo == CurrentLine(st)) return;
  st.markTo = CurrentLine(st);
  Redraw(st);
}

void ToggleMarking(EditState& st) {
  if (st.marking == Marking::kMarking) {
    st.marking = Marking::kMarked;  // F3 again: the block stays as it is
    return;
  }
  st.marking = Marking::kMarking;
  st.markByShift = false;
  st.markFrom = st.markTo = CurrentLine(st);
  Redraw(st);
}

void ShiftMark(EditState& st, bool down) {
  if (st.marking != Marking::kMarking) {
    st.marking = Marking::kMarking;
    st.markByShift = true;
    st.markFrom = st.markTo = CurrentLine(st);
  }
  if (down)
    MoveDown(st);
  else
    MoveUp(st);
  st.markTo = CurrentLine(st);
  Redraw(st);
}

void EndShiftMarking(EditState& st) {
  if (st.marking == Marking::kMarking && st.markByShift)
    st.marking = Marking::kMarked;
}

namespace {

// The sections as the text now stands, after a block moved lines about.
void SectionsFollow(EditState& st) {
  CollectSections(st.lines, st.sections);
  st.HasSections = st.sections.UBound() > 1;
}

// Lines first..last put before line `to` (outside them), as one change;
// `move` takes them away from where they were. False when refused.
bool PutBlock(EditState& st, int first, int last, int to, bool move) {
  const int n = last - first + 1;
  if (move && to >= first && to <= last + 1) {
    // Before itself or its own next line: nowhere new to go.
    pc::Beep();
    return false;
  }
  if (!move) {
    BeginChange(st, to, 0);
    std::vector<LineRef> copies;
    for (int i = first; i <= last; ++i) {
      LineRef r = st.lines.Ref(i);
      // A copy of a filler is an empty line the user made.
      if (r.kind == LineKind::kFiller) {
        r.kind = LineKind::kNew;
        r.end = st.lines.DocumentEnd();
      }
      copies.push_back(r);
    }
    const int count = st.LineCount + n;
    if (!WithRoom(st, [&] {
          st.lines.Replace(to, 0, copies);
          st.lines.Resize(count);
        })) {
      TooLargeNotice(st);
      CancelChange(st);
      return false;
    }
    st.LineCount = count;
    EndChange(st, n);
    return true;
  }
  // A move is one span's lines in another order: no line is added, and
  // the step keeps only how they were turned.
  if (to < first)  // the block, then what stood between
    MoveLines(st, to, last - to + 1, first - to);
  else  // what stood between, then the block
    MoveLines(st, first, to - first, n);
  return true;
}

}  // namespace

bool BlockCommand(EditState& st, int key) {
  int first = 0, last = 0;
  if (!MarkedRange(st, first, last)) {
    // F5, F6 and F8 need a block; the line commands go on as they are.
    if (key == key::kF5 || key == key::kF6 || key == key::kF8) {
      pc::Beep();
      return true;
    }
    return false;
  }
  const int n = last - first + 1;
  const int here = CurrentLine(st);
  switch (key) {
    case key::kF5:
    case key::kF6: {
      const bool move = key == key::kF6;
      if (!PutBlock(st, first, last, here, move)) return true;
      // The mark goes with the lines: on the copy, or where they moved.
      const int at = move && here > last ? here - n : here;
      st.markFrom = at;
      st.markTo = at + n - 1;
      st.marking = Marking::kMarked;
      break;
    }
    case key::kF8:
    case key::kCtrlY:
      st.marking = Marking::kNone;
      CutLines(st, first, n);
      // The cursor on the line that came after the block, or on the last
      // line when the block ended the document.
      if (here > first) {
        const int after = std::min(first, st.LineCount);
        if (after >= st.TopLine)
          st.CursorRow = after - st.TopLine + 1;
        else
          PlaceOnLine(st, after);
      }
      break;
    case key::kIns:
      ToggleComments(st, first, last);
      return true;
    default:
      return false;
  }
  MarkModified(st);
  SectionsFollow(st);
  Redraw(st);
  return true;
}

}  // namespace kv::edit
