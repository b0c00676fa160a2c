// EditVC: entry, the main loop and the key table.
#include "editor/editor.h"

#include <algorithm>

#include "document/document.h"
#include "editor/edit_state.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/video.h"
#include "screen/keys.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

namespace edit {

Observer AfterEachCommand = nullptr;

int TextRows() { return ScreenRows - 2; }

int CurrentLine(const EditState& st) { return st.TopLine + st.CursorRow - 1; }

std::string PadLine(const std::string& text) {
  std::string line = text.substr(0, 80);
  line.resize(80, ' ');
  return line;
}

std::string TrimRight(const std::string& text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

namespace {

// Entry: title bar, window filled up to its height, first Redraw.
void StartRun(EditState& st, const std::string& title) {
  pc::ShowCursor(false);
  PaintTitleBar(st, title);
  st.LineCount = st.lines.UBound();
  CursorColumn = 1;
  st.Modified = false;
  const int h = TextRows();
  if (st.LineCount < h) {
    // Fillers: written only once typed on or followed by a written line.
    st.lines.RedimPreserve(h);
    st.LineCount = h;
  }
  st.TopLine = 1;
  st.BottomLine = h;
  st.CursorRow = 1;
  st.SectionsShown = false;
  st.SectionPick = 0;
  Redraw(st);
}

// Acts on the key that ended the field; false when the editor is left.
bool ActOnKey(EditState& st, int key) {
  switch (key) {
    case key::kUp:
    case ShiftUpCode:
      MoveUp(st);
      break;
    case key::kDown:
    case ShiftDownCode:
      MoveDown(st);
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
      OpenOrSplitLine(st);
      break;
    case key::kDel:  // past the text
      JoinNextLine(st);
      break;
    case key::kCtrlY:
      CutLine(st);
      break;
    case ShiftInsCode:
    case key::kCtrlU:
      PasteLine(st);
      break;
    case key::kIns:
      ToggleComment(st);
      break;
    case UndoCode:
      Undo(st);
      break;
    case RedoCode:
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
    case KeptLineCode:
      LineNotice(st, message::kKeptLine);
      break;
    case key::kEsc:
    case key::kF10:
      return !LeaveEditor(st);
    default:
      break;  // F3-F6, F8, F9
  }
  return true;
}

void MainLoop(EditState& st) {
  for (;;) {
    if (AfterEachCommand) AfterEachCommand(st);
    if (st.HasSections && !st.SectionsShown) {
      st.SectionsShown = true;
      PickSection(st);
    }
    ShowLineNumber(st);
    const int line = CurrentLine(st);
    // A long line goes to the field whole, blanks before its hidden rest
    // included, so that the field is full and refuses typing.
    const bool isLong = IsLongLine(st.lines, line);
    std::string& text = st.fieldText;
    text = isLong ? st.lines[line] : TrimRight(st.lines[line]);
    const std::string before = TrimRight(st.lines[line]);
    const bool modifiedOnArrival = st.Modified;
    const SavedLine arrived{st.lines[line], st.lines.Origin(line)};
    int key = 0;
    st.field = LineField{isLong, static_cast<int>(text.size()), ShowFieldState,
                         st.lines.Encoding(), HoldsPlaceholder(st.lines, line)};
    const int& length = st.field.length;
    st.inField = true;
    InputVC(st.CursorRow + 1, 1, 80, text, key, CursorColumn, st.field);
    st.inField = false;
    pc::ShowCursor(false);
    bool changed = text != before;
    std::string visible = text;
    if (isLong) {
      visible.resize(std::max<size_t>(text.size(), size_t(length)), ' ');
      changed = visible != st.lines[line];
    }
    if (changed) {
      // A CR stays inside a line only right after a LF: an edit that
      // parts them has no bytes that read back, and the line stays as it
      // was on arrival.
      std::string would = text;
      if (isLong) {
        would = WithHiddenRest(st.lines, line, visible);
        would.resize(would.size() - st.lines.Origin(line).endSize);
      }
      if (HoldsLoneCr(would)) {
        pc::Beep();
        PaintLine(st, st.CursorRow + 1, line);
        CursorColumn = 1;
        continue;
      }
    }
    if (changed) {
      // The editing of the line is one change, the key's command the next.
      BeginChange(st, line, 1);
      if (isLong) {
        // A deletion pulls the hidden rest into view: the row shows it.
        ReplaceVisiblePart(st.lines, line, visible);
        PaintLine(st, st.CursorRow + 1, line);
      } else {
        st.lines[line] = PadLine(text);
      }
      EndChange(st, 1);
    }
    if (!st.Modified && changed) MarkModified(st);
    if (key == key::kAltBackspace) {  // the line as it was on arrival
      if (changed) {
        BeginChange(st, line, 1);
        st.lines[line] = arrived.text;
        st.lines.SetOrigin(line, arrived.origin);
        EndChange(st, 1);
        BackToArrival(st, modifiedOnArrival);
        PaintLine(st, st.CursorRow + 1, line);
      }
      CursorColumn = 1;
      continue;
    }
    if (!ActOnKey(st, key)) return;
  }
}

}  // namespace

}  // namespace edit

void EditVC(const std::string& title, TextArray& lines,
            const TextArray& sections, const EditStart& start) {
  edit::EditState st(title.size() > 6 ? title.substr(6) : std::string(), lines,
                     sections);
  st.HasSections = sections.UBound() > 1;
  st.readStamp = pc::StampWhenRead(st.path);
  st.copy = start.removeAfterSave;
  try {
    edit::StartRun(st, title);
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
