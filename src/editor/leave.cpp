// Leaving the editor, the too-large refusal, and the safety net: the
// emergency copy written before the program ends with unsaved changes.
#include <algorithm>

#include "document/document.h"
#include "editor/edit_state.h"
#include "editor/editor.h"
#include "platform/console/console.h"
#include "platform/console/video.h"
#include "platform/files/file.h"
#include "platform/process/errors.h"
#include "platform/rescue/emergency.h"
#include "platform/text/text.h"
#include "screen/ending.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv::edit {

namespace {

// Another program wrote the file (or removed or replaced it) since it was
// read: saving would drop what it wrote.
bool ChangedOnDisk(const EditState& st) {
  return st.readStamp.size >= 0 && pc::StampNow(st.path) != st.readStamp;
}

}  // namespace

namespace {

// The name to save under, asked for with the document's own file name
// offered; a name without a folder is beside the document. Empty when the
// user cancels.
std::string AskName(const std::string& path) {
  std::u32string name = pc::DecodeChars(pc::Encoding::kUtf8, FileNameVC(path));
  const int kept = CursorColumn;
  CursorColumn = static_cast<int>(name.size()) + 1;
  int key = 0;
  PromptVC(" Save as ", "Save the file under the name", name, key, false);
  CursorColumn = kept;
  std::string bytes;
  if (key != key::kEnter || name.empty() ||
      !pc::EncodeChars(pc::Encoding::kUtf8, name, bytes))
    return "";
  const size_t slash = path.rfind('/');
  if (bytes.find('/') == std::string::npos && slash != std::string::npos)
    bytes = path.substr(0, slash + 1) + bytes;
  return bytes;
}

// After a save to target: the document carries that name from now on, and
// the file is what the document is clean against.
void Saved(EditState& st, const std::string& target) {
  if (target != st.path) {
    // A copy under another name gets no wider permissions than the file.
    const int mode = pc::FileMode(st.path);
    if (mode >= 0) pc::LimitMode(target, mode);
    st.path = target;
    st.title = "Edit: " + target;
    // Others are told of the name the document now carries; the old name
    // is no longer being edited.
    if (st.lock) {
      st.lock->Release();
      st.lock->Take(target);
    }
    PaintTitleBar(st, st.title);
  }
  // The copy the text came from is now in a file itself.
  if (!st.copy.path.empty()) pc::RemoveEmergencyCopy(st.copy);
  st.copy = pc::EmergencyCopy();
  st.history.clean.assign(1, st.history.at);
  st.readStamp = pc::StampNow(st.path);
  st.Modified = false;
}

}  // namespace

SaveResult SaveDocument(EditState& st, bool leaving) {
  std::string target = st.path;
  bool write = true;  // false: the failure's question again, no new try
  std::string reason;
  std::string checked;  // the name the check last passed for
  for (;;) {
    if (write) {
      if (target == st.path && ChangedOnDisk(st) && !SaveOverChange(st))
        return SaveResult::kNotSaved;
      // Checked once for each name it is saved under.
      if (checked != target && !CheckBeforeSave(st, target))
        return SaveResult::kNotSaved;
      checked = target;
      if (SaveVC(target, st.lines, reason) == -1) {
        Saved(st, target);
        return SaveResult::kSaved;
      }
    }
    write = true;
    const int answer = MessageVC(
        " Edit ", pc::NameShown(FileNameVC(target)) + "\n" + reason,
        " Save again ", " Save as ", leaving ? " Don't save " : " Continue ",
        message::kSaveFailed);
    if (answer == 2) {
      const std::string name = AskName(target);
      if (name.empty()) {
        write = false;
        continue;
      }
      if (name != st.path && pc::StampNow(name).size >= 0 &&
          MessageVC(" Edit ", pc::NameShown(name), " Replace it ", " Keep it ",
                    "", message::kReplaceFile) != 1) {
        write = false;
        continue;
      }
      target = name;
    } else if (answer == 3) {
      return leaving ? SaveResult::kDropped : SaveResult::kNotSaved;
    } else if (answer != 1) {
      return SaveResult::kNotSaved;
    }
  }
}

bool LeaveEditor(EditState& st) {
  pc::ShowCursor(false);
  if (!st.Modified) return true;
  // " Changes " shows what the save would change, then asks again.
  int answer = 0;
  do {
    answer = MessageVC(" Edit ", " Changes ", " Save ", " Don't save ",
                       " Continue editing ", message::kSaveQuestion);
    if (answer == 4) ShowChanges(st);
  } while (answer == 4);
  if (answer == 1) return SaveDocument(st, true) != SaveResult::kNotSaved;
  return answer == 2;
}

void SaveInPlace(EditState& st) {
  pc::ShowCursor(false);
  if (SaveDocument(st, false) != SaveResult::kSaved) return;
  ShowModifiedMark(st);
  int lines = st.lines.UBound();
  while (lines >= 1 && st.lines.Kind(lines) == LineKind::kFiller &&
         st.lines.Content(lines).empty())
    --lines;
  ShowBarNotice(st, " Saved " + pc::NameShown(FileNameVC(st.path)) + ": " +
                        std::to_string(lines) +
                        (lines == 1 ? " line" : " lines"));
}

void TooLargeNotice(const EditState& st) {
  const int t = (ScreenRows - 25) / 2;
  const int x = PopupColumnOffset();
  std::string under(2 + 2 * 34 * 8, ' ');  // the box and its shadow
  SaveRect(t + 10, 25 + x, t + 17, 58 + x, under);
  pc::ShowCursor(false);
  MessageVC(" Edit ", FileNameVC(st.path), " Ok ", "", "", message::kTooLarge);
  RestoreRect(t + 10, 25 + x, under);
}

void LineNotice(const EditState&, int code) {
  const int t = (ScreenRows - 25) / 2;
  const int x = PopupColumnOffset();
  std::string under(kLineNoticeRectBytes, ' ');
  SaveRect(t + 10, 22 + x, t + 18, 60 + x, under);
  pc::Beep();
  pc::ShowCursor(false);
  MessageVC(" Edit ", "", " Ok ", "", "", code);
  RestoreRect(t + 10, 22 + x, under);
}

std::string SaveEmergencyCopy(const EditState& st) {
  const int current = CurrentLine(st);
  const bool inRange = current >= 1 && current <= st.lines.UBound();
  bool changed = st.Modified;
  // The program ends: the line being typed goes into the document, which
  // is then written as a save would write it.
  if (st.inField && inRange && st.fieldText != LineChars(st.lines, current)) {
    std::string bytes;
    pc::EncodeChars(st.lines.Encoding(), st.fieldText, bytes);
    LineRef r = st.lines.Ref(current);
    if (r.kind == LineKind::kFiller) {
      r.kind = LineKind::kNew;
      r.end = st.lines.DocumentEnd();
    }
    // Past the pool if need be: this is the last thing the run does.
    st.lines.SetRef(current, st.lines.Store(bytes, r.end, r.kind, true));
    changed = true;
  }
  if (!changed) return std::string();
  return pc::WriteEmergencyCopy(st.path, DocumentBytes(st.lines));
}

void EditFailure(const EditState& st, int number) {
  pc::ShowCursor(false);
  SaveEmergencyCopy(st);
  if (number == err::kOutOfMemory || number == err::kSubscriptOutOfRange ||
      number == err::kOutOfStringSpace) {
    // The box stays on the screen for the caller to repaint.
    MessageVC(" Edit ", FileNameVC(st.path), " Ok ", "", "",
              message::kTooLarge);
    return;
  }
  FaultReport(number, " in EditVC function");
}

}  // namespace kv::edit
