// SaveVC: the document back to its file, the "Saving the file" notice
// over the work, and every failure told as "Can't save the file".
#include "editor/editor.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

int SaveVC(const std::string& path, const Document& lines) {
  const int t = (ScreenRows - 25) / 2;
  const std::string name = FileNameVC(path);
  std::string saved(kNoticeRectBytes, ' ');
  try {
    SaveRect(t + 6, 25, t + 17, 58, saved);
    MessageVC(" Edit ", name, "", "", "", message::kSaving);
    WriteDocument(path, lines);
    RestoreRect(t + 6, 25, saved);
    return -1;
  } catch (...) {
    // Whatever the number: the document is still in memory and the editor
    // goes on with it, so no save failure may end the program.
    FailureNumber();  // anything else passes
    pc::AbandonChannel();
    MessageVC(" Edit ", name, " Ok ", "", "", message::kCantSave);
    RestoreRect(t + 6, 25, saved);
    return 0;
  }
}

}  // namespace kv
