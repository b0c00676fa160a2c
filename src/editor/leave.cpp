// Leaving the editor, the too-large refusal, and the safety net: the
// emergency copy written before the program ends with unsaved changes.
#include <algorithm>

#include "document/document.h"
#include "editor/edit_state.h"
#include "editor/editor.h"
#include "platform/console.h"
#include "platform/emergency.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/text.h"
#include "platform/video.h"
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

bool SaveDocument(EditState& st) {
  if (ChangedOnDisk(st) &&
      MessageVC(" Edit ", " ", " Save anyway ", " Continue editing ", "",
                message::kChangedOnDisk) != 1)
    return false;
  // After "Can't save the file" editing goes on, the document as it was.
  if (SaveVC(st.path, st.lines) == 0) return false;
  // The copy the text came from is now in the file itself.
  if (!st.copy.path.empty()) pc::RemoveEmergencyCopy(st.copy);
  st.copy = pc::EmergencyCopy();
  // The file is now this state of the document, and is what a later change
  // on disk is told from.
  st.history.clean.assign(1, st.history.at);
  st.readStamp = pc::StampNow(st.path);
  st.Modified = false;
  return true;
}

bool LeaveEditor(EditState& st) {
  pc::ShowCursor(false);
  if (!st.Modified) return true;
  int answer = MessageVC(" Edit ", " ", " Save ", " Don't save ",
                         " Continue editing ", message::kSaveQuestion);
  if (answer == 1) return SaveDocument(st);
  return answer == 2;
}

void SaveInPlace(EditState& st) {
  pc::ShowCursor(false);
  if (!SaveDocument(st)) return;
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
  std::string under(2 + 2 * 34 * 8, ' ');  // the box and its shadow
  SaveRect(t + 10, 25, t + 17, 58, under);
  pc::ShowCursor(false);
  MessageVC(" Edit ", FileNameVC(st.path), " Ok ", "", "", message::kTooLarge);
  RestoreRect(t + 10, 25, under);
}

void LineNotice(const EditState&, int code) {
  const int t = (ScreenRows - 25) / 2;
  std::string under(kLineNoticeRectBytes, ' ');
  SaveRect(t + 10, 22, t + 18, 60, under);
  pc::Beep();
  pc::ShowCursor(false);
  MessageVC(" Edit ", "", " Ok ", "", "", code);
  RestoreRect(t + 10, 22, under);
}

std::string SaveEmergencyCopy(const EditState& st) {
  const int current = CurrentLine(st);
  const bool inRange = current >= 1 && current <= st.lines.UBound();
  bool changed = st.Modified;
  // The program ends: the line being typed goes into the document, which
  // is then written as a save would write it.
  if (st.inField && inRange &&
      st.fieldText != LineChars(st.lines, current)) {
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
