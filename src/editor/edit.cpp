// EditVC: entry, the main loop and the key table.
#include "editor/editor.h"

#include <algorithm>

#include "document/document.h"
#include "editor/edit_state.h"
#include "platform/console/attributes.h"
#include "platform/console/console.h"
#include "platform/console/video.h"
#include "platform/process/errors.h"
#include "platform/text/text.h"
#include "screen/keys.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

namespace edit {

Observer AfterEachCommand = nullptr;

int TextRows() { return ScreenRows - 2; }
int TextColumns() { return ScreenColumns; }

int CurrentLine(const EditState& st) { return st.TopLine + st.CursorRow - 1; }

namespace {

// The run the field's view callback repaints: one at a time.
EditState* running = nullptr;

// The view moved sideways while the field edits the current line: every
// other row follows; the field paints its own.
void ViewMoved(int left) {
  if (!running) return;
  EditState& st = *running;
  st.Left = left;
  const int current = CurrentLine(st);
  for (int i = st.TopLine; i <= st.BottomLine; ++i)
    if (i != current) PaintLine(st, i - st.TopLine + 2, i);
}

// A notice on the key bar lasts until the next key.
void KeyCame() {
  if (running) TakeDownBarNotice(*running);
}

// A control key: the commands other editors taught, or a beep (and, once a
// run, the key bar saying how a control character is typed). False when
// the editor is left.
bool ControlKey(EditState& st, int c) {
  switch (c) {
    case 'S' - '@':
    case 'O' - '@':
      SaveInPlace(st);
      return true;
    case 'X' - '@':
    case 'Q' - '@':
      return !LeaveEditor(st);
    case 'F' - '@':
    case 'W' - '@':
      SearchDocument(st);
      return true;
    case 'L' - '@':
      RepaintAll(st);
      return true;
    default:
      pc::Beep();
      if (!st.controlHintShown) {
        st.controlHintShown = true;
        ShowBarNotice(st,
                      " Ctrl+V, then a control key, puts its character in "
                      "the line");
      }
      return true;
  }
}

// A command that put the cursor's column out of the view moves the view
// before the next key, every row with it.
void KeepCursorInView(EditState& st) {
  const int left = st.Left;
  ShowCursorColumn(st);
  if (st.Left != left) Redraw(st);
}

// Entry: title bar, window filled up to its height, first Redraw.
void StartRun(EditState& st, const std::string& title) {
  pc::ShowCursor(false);
  BeginTitleBar(st, title);
  st.LineCount = st.lines.UBound();
  CursorColumn = 1;
  st.Left = 0;
  st.Modified = false;
  const int h = TextRows();
  if (st.LineCount < h) {
    // Fillers: written only once typed on or followed by a written line.
    st.lines.Resize(h);
    st.LineCount = h;
  }
  st.TopLine = 1;
  st.BottomLine = h;
  st.CursorRow = 1;
  st.SectionsShown = false;
  st.SectionPick = 0;
  Redraw(st);
  // Told before any work is done: a save would fail.
  if (!pc::CanSave(st.path))
    ShowBarNotice(st,
                  " Read-only for you: " + pc::NameShown(FileNameVC(st.path)) +
                      " can't be saved here; a failed save offers another"
                      " name");
}

// Acts on the key that ended the field; false when the editor is left.
bool ActOnKey(EditState& st, int key) {
  switch (key) {
    case key::kUp:
      MoveUp(st);
      break;
    case key::kDown:
      MoveDown(st);
      break;
    case ShiftUpCode:
    case ShiftDownCode:
      ShiftMark(st, key == ShiftDownCode);
      break;
    case key::kF3:
      ToggleMarking(st);
      break;
    case key::kF5:
    case key::kF6:
    case key::kF8:
      BlockCommand(st, key);
      break;
    case key::kPgUp:
      PageUp(st);
      break;
    case key::kPgDn:
      PageDown(st);
      break;
    case key::kCtrlHome:
      ToFirstWindow(st);
      break;
    case key::kCtrlEnd:
      ToLastWindow(st);
      break;
    case key::kEnter:
      DropMark(st);
      OpenOrSplitLine(st);
      break;
    case key::kDel:  // past the text
      DropMark(st);
      JoinNextLine(st);
      break;
    case key::kCtrlY:
      if (!BlockCommand(st, key)) CutLine(st);
      break;
    case ShiftInsCode:
    case key::kCtrlU:
      DropMark(st);
      PasteLine(st);
      break;
    case key::kIns:
      if (!BlockCommand(st, key)) ToggleComment(st);
      break;
    case PasteBeginCode:  // a paste is one change
      BeginGroup(st);
      break;
    case PasteEndCode:
      EndGroup(st);
      break;
    case UndoCode:
      DropMark(st);
      Undo(st);
      break;
    case RedoCode:
      DropMark(st);
      Redo(st);
      break;
    case key::kF1:
      HelpVC(1);
      break;
    case key::kF2:
      if (st.HasSections) PickSection(st);
      break;
    case key::kF7:
      SearchDocument(st);
      break;
    case key::kAltE:
      ChooseEncoding(st);
      break;
    case key::kAltL:
      AskForLine(st);
      break;
    case key::kCtrlPgUp:
    case key::kCtrlPgDn:
      NextSection(st, key == key::kCtrlPgDn);
      break;
    case key::kShiftF7:
      SearchAgain(st);
      break;
    case key::kF4:
      DropMark(st);
      ReplaceInDocument(st);
      break;
    case key::kF9: {
      const int chosen = CommandMenu(st);
      if (chosen != 0) return ActOnKey(st, chosen);
      break;
    }
    case ResizeCode:
      LayOut(st);
      break;
    case key::kEsc:
      // Esc drops a mark before it does anything else.
      if (st.marking != Marking::kNone) {
        DropMark(st);
        break;
      }
      return !LeaveEditor(st);
    case key::kF10:
      return !LeaveEditor(st);
    default:
      if (key >= ControlKeyCode && key < ControlKeyCode + 128)
        return ControlKey(st, key - ControlKeyCode);
      break;  // F3-F6, F8, F9
  }
  return true;
}

void MainLoop(EditState& st) {
  for (;;) {
    if (AfterEachCommand) AfterEachCommand(st);
    // The list is offered once, as the run starts: a document that gets
    // its second section later (a block copied) is not interrupted by it.
    if (!st.SectionsShown) {
      st.SectionsShown = true;
      if (st.HasSections) PickSection(st);
    }
    FollowMark(st);
    ShowLineNumber(st);
    const int line = CurrentLine(st);
    std::u32string& text = st.fieldText;
    text = LineChars(st.lines, line);
    const std::u32string before = text;
    const bool modifiedOnArrival = st.Modified;
    st.arrived = st.lines.Ref(line);
    int key = 0;
    LineField field{st.Left,
                    ShowFieldState,
                    ViewMoved,
                    KeyCame,
                    st.lines.Encoding(),
                    IsMarked(st, line) ? pc::attr::kMarked : 0};
    st.inField = true;
    running = &st;
    InputVC(st.CursorRow + 1, 1, TextColumns(), text, key, CursorColumn, field);
    running = nullptr;
    st.inField = false;
    st.Left = field.left;
    pc::ShowCursor(false);
    const bool changed = text != before;
    if (changed) {
      // The editing of the line is one change, the key's command the next.
      std::string bytes;
      pc::EncodeChars(st.lines.Encoding(), text, bytes);
      BeginChange(st, line, 1);
      SetContent(st, line, bytes, true);
      EndChange(st, 1);
      if (!st.Modified) MarkModified(st);
    }
    if (key == key::kAltBackspace) {  // the line as it was on arrival
      if (changed) {
        BeginChange(st, line, 1);
        st.lines.SetRef(line, st.arrived);
        EndChange(st, 1);
        BackToArrival(st, modifiedOnArrival);
        PaintLine(st, st.CursorRow + 1, line);
      }
      CursorColumn = 1;
      KeepCursorInView(st);
      continue;
    }
    if (key != ShiftUpCode && key != ShiftDownCode) EndShiftMarking(st);
    if (!ActOnKey(st, key)) return;
    KeepCursorInView(st);
  }
}

}  // namespace

}  // namespace edit

void EditVC(const std::string& title, Document& lines, TextArray& sections,
            const EditStart& start) {
  edit::EditState st(title.size() > 6 ? title.substr(6) : std::string(), lines,
                     sections);
  st.HasSections = sections.UBound() > 1;
  st.title = title;
  st.readStamp = pc::StampWhenRead(st.path);
  st.copy = start.removeAfterSave;
  st.check = start.check;
  st.lock = start.lock;
  const int lastLine = std::max(lines.UBound(), 1);  // before the fillers
  try {
    edit::StartRun(st, title);
    if (start.newFile && st.barUnder.empty())
      edit::ShowBarNotice(st,
                          " New file: " + pc::NameShown(FileNameVC(st.path)) +
                              " (the first save creates it)");
    if (start.line > 0) {
      // The routine Alt+L goes to a line with.
      edit::GoToPlace(st, std::min(start.line, lastLine), start.column);
      st.SectionsShown = true;  // the place was chosen already
    }
    if (start.modified) edit::MarkModified(st);
    edit::ResetHistory(st);
    edit::MainLoop(st);
  } catch (const TerminateRequest&) {
    edit::SaveEmergencyCopy(st);
    throw;
  } catch (...) {
    edit::EditFailure(st, FailureNumber());
  }
}

}  // namespace kv
