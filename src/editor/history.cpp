// Undo and redo: each change keeps the few lines it replaced and the lines
// it made, so both directions put one short list in place of the other.
#include <algorithm>
#include <exception>

#include "editor/edit_state.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "screen/video_lib.h"
#include "shared.h"

namespace kv::edit {

namespace {

// What a kept line costs the pool: the slot of a document line.
constexpr long kLineSlot = 80;

bool IsClean(const History& h) {
  return std::find(h.clean.begin(), h.clean.end(), h.at) != h.clean.end();
}

// Drops the oldest step, unless that is the step in use (its index).
bool DropOldest(History& h, size_t inUse) {
  if (h.steps.empty() || inUse == 0) return false;
  h.charged -= h.steps.front().charge;
  Release(h.steps.front().charge);
  h.steps.pop_front();
  --h.done;
  return true;
}

// The redo steps go when a new change is made; so do the numbers of the
// states they led to.
void DropRedo(History& h) {
  while (h.steps.size() > h.done) {
    h.charged -= h.steps.back().charge;
    Release(h.steps.back().charge);
    h.steps.pop_back();
  }
  std::erase_if(h.clean, [&](long n) { return n > h.at; });
}

std::vector<SavedLine> Keep(const EditState& st, int first, int n) {
  std::vector<SavedLine> lines;
  for (int i = first; i < first + n; ++i)
    lines.push_back({st.lines[i], st.lines.Origin(i)});
  return lines;
}

bool TryRedim(EditState& st, int ubound) {
  try {
    st.lines.RedimPreserve(ubound);
    return true;
  } catch (...) {
    if (FailureNumber() != err::kOutOfMemory) throw;
  }
  return false;
}

// GrowLines that may drop only steps older than the one in use (index).
bool GrowKeeping(EditState& st, int ubound, size_t inUse) {
  History& h = st.history;
  for (;;) {
    if (TryRedim(st, ubound)) return true;
    if (!DropOldest(h, inUse)) return false;
    --inUse;
  }
}

// Lines first..first+out.size()-1 become `in`, the lines below move, and
// the count becomes `count`: what is added or dropped at the end is filler.
bool Replace(EditState& st, int first, const std::vector<SavedLine>& out,
             const std::vector<SavedLine>& in, int count, size_t inUse) {
  const int have = st.LineCount;
  const int outN = static_cast<int>(out.size());
  const int d = static_cast<int>(in.size()) - outN;
  const int most = std::max(have + d, count);
  if (most > have && !GrowKeeping(st, most, inUse)) return false;
  if (d > 0) {
    for (int i = have; i >= first + outN; --i) st.lines.Swap(i, i + d);
  } else if (d < 0) {
    for (int i = first + outN; i <= have; ++i) st.lines.Swap(i, i + d);
  }
  for (size_t k = 0; k < in.size(); ++k) {
    st.lines[first + static_cast<int>(k)] = in[k].text;
    st.lines.SetOrigin(first + static_cast<int>(k), in[k].origin);
  }
  // Lines past the count are the fillers or the moved-out lines.
  for (int i = have + d + 1; i <= most; ++i) {
    st.lines[i] = BlankLine();
    st.lines.SetOrigin(i, LineOrigin());
  }
  st.lines.RedimPreserve(count);
  st.LineCount = count;
  return true;
}

// The cursor on the step's line and column; the window stays when it
// shows that line, else it is placed as for a section jump.
void ShowStep(EditState& st, const Step& s) {
  const int line = std::clamp(s.line, 1, st.LineCount);
  CursorColumn = std::clamp(s.column, 1, 80);
  if (line >= st.TopLine && line <= st.BottomLine &&
      st.BottomLine <= st.LineCount) {
    st.CursorRow = line - st.TopLine + 1;
    Redraw(st);
  } else {
    PlaceOnLine(st, line);
  }
  st.Modified = !IsClean(st.history);
  // Without the mark the title bar shows what it showed at entry there.
  const std::string title = "Edit: " + st.path;
  Locate(1, 39);
  PrintAttr(st.Modified         ? "*"
            : title.size() > 38 ? title.substr(38, 1)
                                : " ",
            attr::kPanel);
}

}  // namespace

void BeginChange(EditState& st, int first, int n) {
  Step& s = st.history.pending;
  s = Step();
  s.first = first;
  s.before = Keep(st, first, n);
  s.countBefore = st.LineCount;
  s.line = CurrentLine(st);
  s.column = std::abs(CursorColumn);
}

void CancelChange(EditState& st) { st.history.pending = Step(); }

void EndChange(EditState& st, int m) {
  History& h = st.history;
  Step s = std::move(h.pending);
  h.pending = Step();
  s.after = Keep(st, s.first, m);
  s.countAfter = st.LineCount;
  s.charge = kLineSlot * static_cast<long>(s.before.size() + s.after.size());
  DropRedo(h);
  ++h.at;
  // The oldest steps make room; an edit is never refused for the history.
  while (FreeMemory() < s.charge && DropOldest(h, h.done)) {
  }
  if (FreeMemory() < s.charge) return;  // the history is empty now
  Charge(s.charge);
  h.charged += s.charge;
  h.steps.push_back(std::move(s));
  ++h.done;
}

void BackToArrival(EditState& st, bool modifiedOnArrival) {
  if (!modifiedOnArrival && !IsClean(st.history))
    st.history.clean.push_back(st.history.at);
  st.Modified = modifiedOnArrival;
}

bool GrowLines(EditState& st, int ubound) {
  // A change follows: the redo steps go first.
  if (TryRedim(st, ubound)) return true;
  DropRedo(st.history);
  return GrowKeeping(st, ubound, st.history.done);
}

void Undo(EditState& st) {
  History& h = st.history;
  if (h.done == 0) {
    pc::Beep();
    return;
  }
  Step& s = h.steps[h.done - 1];
  if (!Replace(st, s.first, s.after, s.before, s.countBefore, h.done - 1)) {
    pc::Beep();
    return;
  }
  --h.done;
  --h.at;
  ShowStep(st, s);
}

void Redo(EditState& st) {
  History& h = st.history;
  if (h.done == h.steps.size()) {
    pc::Beep();
    return;
  }
  Step& s = h.steps[h.done];
  if (!Replace(st, s.first, s.before, s.after, s.countAfter, h.done)) {
    pc::Beep();
    return;
  }
  ++h.done;
  ++h.at;
  ShowStep(st, s);
}

void ResetHistory(EditState& st) {
  History& h = st.history;
  while (DropOldest(h, h.done)) {
  }
  DropRedo(h);
  h.at = 0;
  h.clean.assign(st.Modified ? 0 : 1, 0);
}

}  // namespace kv::edit
