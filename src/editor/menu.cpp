// F9: every command of the editor in a list, so that a terminal that sends
// no Alt, Shift or Ctrl+PgUp keys still reaches them all.
#include "editor/edit_state.h"
#include "screen/keys.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv::edit {

namespace {

struct Command {
  const char* text;
  int key;  // what ActOnKey is given
};

// Order here is the order on screen, and a pick is turned back into a key by position alone. For
// Ctrl+S the code is ControlKeyCode + 19, since 'S' - '@' is 83 - 64.
const Command kCommands[] = {
    {"Mark lines (again: end marking)     F3", key::kF3},
    {"Search and replace                  F4", key::kF4},
    {"Copy the marked lines here          F5", key::kF5},
    {"Move the marked lines here          F6", key::kF6},
    {"Search                              F7", key::kF7},
    {"Search again                  Shift+F7", key::kShiftF7},
    {"Delete the marked lines             F8", key::kF8},
    {"Go to line                       Alt+L", key::kAltL},
    {"Previous section             Ctrl+PgUp", key::kCtrlPgUp},
    {"Next section                 Ctrl+PgDn", key::kCtrlPgDn},
    {"Section list                        F2", key::kF2},
    {"Encoding                         Alt+E", key::kAltE},
    {"Undo                            Ctrl+Z", UndoCode},
    {"Redo                            Ctrl+R", RedoCode},
    {"Save                            Ctrl+S", ControlKeyCode + 'S' - '@'},
    {"Help                                F1", key::kF1},
    {"Leave                              F10", key::kF10},
};

}  // namespace

// Returns the key code of the chosen command, or 0 when the list is left without Enter or with
// nothing picked; the command itself is not run here.
int CommandMenu(EditState& st) {
  constexpr int kCount = static_cast<int>(std::size(kCommands));
  TextArray entries(0, "");
  entries.Dim(kCount);
  // The list counts from 1 and the table from 0: pick 1 is kCommands[0], the F3 entry.
  for (int i = 0; i < kCount; ++i) entries[i + 1] = kCommands[i].text;
  // On a 25-row screen min(17, 15) gives 15 rows, fewer than the entries.
  int rows = std::min(kCount, ScreenRows - 10), key = 0;
  ListVC(" Commands ", entries, 2, 14, rows, st.commandPick, key);
  // The row count was worked out for the old screen size, so the editor is laid out anew and the
  // list opened afresh.
  if (key == ResizeCode) {
    LayOut(st);
    return CommandMenu(st);
  }
  if (key != key::kEnter || st.commandPick < 1) return 0;
  return kCommands[st.commandPick - 1].key;
}

}  // namespace kv::edit
