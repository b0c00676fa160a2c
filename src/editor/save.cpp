// SaveVC: the document back to its file, the "Saving the file" notice
// over the work, and every failure told as "Can't save the file".
#include "editor/editor.h"
#include "platform/files/file.h"
#include "platform/process/errors.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

namespace {

// The save with its progress notice over the screen saved in `under`
// (put back after a save, left to the caller after a failure); on a
// failure the reason in the system's words, the old file as it was.
bool Save(const std::string& path, const Document& lines, std::string& reason,
          std::string& under) {
  const int t = (ScreenRows - 25) / 2;
  const int x = PopupColumnOffset();
  under.assign(kNoticeRectBytes, ' ');
  SaveRect(t + 6, 25 + x, t + 17, 58 + x, under);
  try {
    MessageVC(" Edit ", FileNameVC(path), "", "", "", message::kSaving);
    pc::ForgetFailureReason();
    WriteDocument(path, lines);
    RestoreRect(t + 6, 25 + x, under);
    return true;
  } catch (...) {
    // Whatever the number: the document is still in memory and the editor
    // goes on with it, so no save failure may end the program.
    const int number = FailureNumber();  // anything else passes
    pc::AbandonChannel();
    reason = pc::LastFailureReason();
    if (reason.empty())
      reason = number == err::kOutOfMemory ? "not enough memory"
                                           : "error " + std::to_string(number);
    return false;
  }
}

}  // namespace

int SaveVC(const std::string& path, const Document& lines) {
  std::string reason, under;
  if (Save(path, lines, reason, under)) return -1;
  // The notice over the saving notice, then the screen under both back.
  MessageVC(" Edit ", FileNameVC(path), " Ok ", "", "", message::kCantSave);
  RestoreRect((ScreenRows - 25) / 2 + 6, 25 + PopupColumnOffset(), under);
  return 0;
}

int SaveVC(const std::string& path, const Document& lines,
           std::string& reason) {
  std::string under;
  if (Save(path, lines, reason, under)) return -1;
  RestoreRect((ScreenRows - 25) / 2 + 6, 25 + PopupColumnOffset(), under);
  return 0;
}

}  // namespace kv
