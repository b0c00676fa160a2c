// Undo and redo: each change keeps the few lines it replaced and the lines
// it made (their places in the document's bytes, which stay while a step
// points to them), so both directions put one short list in place of the
// other.
#include <algorithm>
#include <exception>

#include "editor/edit_state.h"
#include "platform/console/console.h"
#include "platform/process/errors.h"
#include "screen/video_lib.h"
#include "shared.h"

namespace kv::edit {

namespace {

// What a step costs the pool beside its lines.
constexpr long kStepSlot = 64;

// The heap's free pages go back to the system once dropped steps have freed
// this much (a history that filled the pool and then emptied would stay
// resident otherwise), and every so many changes (each frees what the one
// before it held for a while: a line's characters, the lists it was made
// from).
constexpr long kGiveBackAfter = 256 * 1024;
constexpr long kGiveBackEvery = 1024;
long droppedSinceGiveBack = 0, changesSinceGiveBack = 0;

void Dropped(long charge) {
  droppedSinceGiveBack += charge;
  if (droppedSinceGiveBack < kGiveBackAfter &&
      changesSinceGiveBack < kGiveBackEvery)
    return;
  droppedSinceGiveBack = changesSinceGiveBack = 0;
  GiveBackFreedMemory();
}

bool IsClean(const History& h) {
  return std::find(h.clean.begin(), h.clean.end(), h.at) != h.clean.end();
}

// Drops the oldest step, unless that is the step in use (its index).
bool DropOldest(History& h, size_t inUse) {
  if (h.steps.empty() || inUse == 0) return false;
  const long charge = h.steps.front().charge;
  h.charged -= charge;
  Release(charge);
  h.steps.pop_front();
  --h.done;
  Dropped(charge);
  return true;
}

// The redo steps go when a new change is made; so do the numbers of the
// states they led to.
void DropRedo(History& h) {
  long dropped = 0;
  while (h.steps.size() > h.done) {
    dropped += h.steps.back().charge;
    h.charged -= h.steps.back().charge;
    Release(h.steps.back().charge);
    h.steps.pop_back();
  }
  if (dropped > 0) Dropped(dropped);
  std::erase_if(h.clean, [&](long n) { return n > h.at; });
}

std::vector<LineRef> Keep(const EditState& st, int first, int n) {
  std::vector<LineRef> lines;
  for (int i = first; i < first + n && i <= st.lines.UBound(); ++i)
    lines.push_back(st.lines.Ref(i));
  return lines;
}

// The bytes still in use are kept, those of every line and step.
void Compact(EditState& st) {
  History& h = st.history;
  st.lines.Compact([&](const Document::RefVisitor& visit) {
    visit(st.arrived);
    for (Step& s : h.steps) {
      for (LineRef& r : s.before) visit(r);
      for (LineRef& r : s.after) visit(r);
    }
    for (LineRef& r : h.pending.before) visit(r);
  });
}

bool Attempt(const std::function<void()>& change) {
  try {
    change();
    return true;
  } catch (...) {
    if (FailureNumber() != err::kOutOfMemory) throw;
  }
  return false;
}

// Lines first..first+out.size()-1 become `in`, the lines below move, and
// the count becomes `count`: what is added or dropped at the end is filler.
bool Replace(EditState& st, int first, const std::vector<LineRef>& out,
             const std::vector<LineRef>& in, int count, size_t inUse) {
  // The window may have grown taller since the step (a resize adds
  // fillers): the document never has fewer lines than it shows.
  count = std::max(count, TextRows());
  const bool done = WithRoom(
      st,
      [&] {
        st.lines.Replace(first, static_cast<int>(out.size()), in);
        st.lines.Resize(count);
      },
      inUse);
  if (done) st.LineCount = count;
  return done;
}

// The cursor on the step's line and column; the window stays when it
// shows that line, else it is placed as for a section jump.
void ShowStep(EditState& st, const Step& s) {
  const int line = std::clamp(s.line, 1, st.LineCount);
  CursorColumn = std::max(s.column, 1);
  if (line >= st.TopLine && line <= st.BottomLine &&
      st.BottomLine <= st.LineCount) {
    st.CursorRow = line - st.TopLine + 1;
    ShowCursorColumn(st);
    Redraw(st);
  } else {
    PlaceOnLine(st, line);
  }
  st.Modified = !IsClean(st.history);
  // A step that put the document in another encoding: the title bar names
  // the one it is in now.
  if (s.recodes) PaintTitleBar(st, st.title);
  ShowModifiedMark(st);
}

}  // namespace

bool WithRoom(EditState& st, const std::function<void()>& change,
              size_t inUse) {
  if (Attempt(change)) return true;
  // The bytes no line or step points to any more go first, then the
  // oldest steps, one at a time.
  Compact(st);
  if (Attempt(change)) return true;
  History& h = st.history;
  while (DropOldest(h, inUse)) {
    --inUse;
    Compact(st);
    if (Attempt(change)) return true;
  }
  return false;
}

bool WithRoom(EditState& st, const std::function<void()>& change) {
  // A change follows: the redo steps go first when room is short.
  if (Attempt(change)) return true;
  DropRedo(st.history);
  return WithRoom(st, change, st.history.done);
}

void BeginChange(EditState& st, int first, int n) {
  Step& s = st.history.pending;
  s = Step();
  s.first = first;
  s.before = Keep(st, first, n);
  s.countBefore = st.LineCount;
  s.line = CurrentLine(st);
  s.column = std::abs(CursorColumn);
  s.encodingBefore = st.lines.Encoding();
  s.leadBefore = st.lines.Lead().size();
}

void CancelChange(EditState& st) { st.history.pending = Step(); }

void EndChange(EditState& st, int m) {
  History& h = st.history;
  Step s = std::move(h.pending);
  s.encodingAfter = st.lines.Encoding();
  s.leadAfter = st.lines.Lead().size();
  s.recodes =
      s.encodingAfter != s.encodingBefore || s.leadAfter != s.leadBefore;
  h.pending = Step();
  s.after = Keep(st, s.first, m);
  s.countAfter = st.LineCount;
  s.charge = kStepSlot +
             kLineSlot * static_cast<long>(s.before.size() + s.after.size());
  DropRedo(h);
  ++h.at;
  s.group = h.group;
  // The oldest steps make room; an edit is never refused for the history.
  while (FreeMemory() < s.charge && DropOldest(h, h.done)) {
  }
  if (FreeMemory() < s.charge) return;  // the history is empty now
  Charge(s.charge);
  h.charged += s.charge;
  h.steps.push_back(std::move(s));
  ++h.done;
  ++changesSinceGiveBack;
  Dropped(0);
}

void MoveLines(EditState& st, int first, int span, int turn) {
  BeginChange(st, first, 0);
  st.lines.Rotate(first, span, turn);
  Step& s = st.history.pending;
  s.span = span;
  s.turn = turn;
  EndChange(st, 0);
}

void BackToArrival(EditState& st, bool modifiedOnArrival) {
  if (!modifiedOnArrival && !IsClean(st.history))
    st.history.clean.push_back(st.history.at);
  st.Modified = modifiedOnArrival;
}

// One step back; false (with a beep) when there is none or no room.
bool UndoStep(EditState& st) {
  History& h = st.history;
  if (h.done == 0) return false;
  Step& s = h.steps[h.done - 1];
  if (s.span > 0)
    st.lines.Rotate(s.first, s.span, s.span - s.turn);
  else if (!Replace(st, s.first, s.after, s.before, s.countBefore, h.done - 1))
    return false;
  if (s.recodes) {
    st.lines.SetEncoding(s.encodingBefore);
    st.lines.SetLeadSize(s.leadBefore);
  }
  --h.done;
  --h.at;
  return true;
}

bool RedoStep(EditState& st) {
  History& h = st.history;
  if (h.done == h.steps.size()) return false;
  Step& s = h.steps[h.done];
  if (s.span > 0)
    st.lines.Rotate(s.first, s.span, s.turn);
  else if (!Replace(st, s.first, s.before, s.after, s.countAfter, h.done))
    return false;
  if (s.recodes) {
    st.lines.SetEncoding(s.encodingAfter);
    st.lines.SetLeadSize(s.leadAfter);
  }
  ++h.done;
  ++h.at;
  return true;
}

void Undo(EditState& st) {
  History& h = st.history;
  if (!UndoStep(st)) {
    pc::Beep();
    return;
  }
  // The rest of its group goes with it.
  const long group = h.steps[h.done].group;
  while (group != 0 && h.done > 0 && h.steps[h.done - 1].group == group &&
         UndoStep(st)) {
  }
  ShowStep(st, h.steps[h.done]);
}

void Redo(EditState& st) {
  History& h = st.history;
  if (!RedoStep(st)) {
    pc::Beep();
    return;
  }
  const long group = h.steps[h.done - 1].group;
  while (group != 0 && h.done < h.steps.size() &&
         h.steps[h.done].group == group && RedoStep(st)) {
  }
  ShowStep(st, h.steps[h.done - 1]);
}

void BeginGroup(EditState& st) { st.history.group = ++st.history.groups; }

void EndGroup(EditState& st) { st.history.group = 0; }

void ResetHistory(EditState& st) {
  History& h = st.history;
  while (DropOldest(h, h.done)) {
  }
  DropRedo(h);
  h.at = 0;
  h.clean.assign(st.Modified ? 0 : 1, 0);
}

}  // namespace kv::edit
