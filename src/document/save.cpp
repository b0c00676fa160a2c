// SaveVC: the document back to its file (the bytes of DocumentBytes),
// through a new file that replaces the old one only when complete.
#include "document/document.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

namespace {

// Called from inside a catch block. Every failure, whatever its number, is
// told as "Can't save the file": the document is still in memory and the
// editor goes on with it, so no save failure may end the program.
int Recover(const std::string& name, int t, const std::string& saved) {
  pc::AbandonChannel();
  MessageVC(" Edit ", name, " Ok ", "", "", message::kCantSave);
  RestoreRect(t + 6, 25, saved);
  return 0;
}

}  // namespace

int SaveVC(const std::string& path, const TextArray& lines) {
  int t = (ScreenRows - 25) / 2;
  std::string name = FileNameVC(path);
  std::string saved(kNoticeRectBytes, ' ');
  try {
    SaveRect(t + 6, 25, t + 17, 58, saved);
    MessageVC(" Edit ", name, "", "", "", message::kSaving);
    std::string bytes = DocumentBytes(lines);
    // A file that already holds them keeps its inode and times.
    if (!pc::SameBytesOnDisk(path, bytes)) {
      pc::OpenOutput(path);
      pc::WriteBytes(bytes);
      pc::CloseChannel();
    }
    RestoreRect(t + 6, 25, saved);
    return -1;
  } catch (...) {
    FailureNumber();  // anything else passes
    return Recover(name, t, saved);
  }
}

}  // namespace kv
