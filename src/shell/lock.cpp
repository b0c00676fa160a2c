// Before a document opens: who else is editing it, asked about, and this
// run's lock left beside it while it is open.
#include <string>

#include "platform/console.h"
#include "platform/edit_lock.h"
#include "screen/keys.h"
#include "shell/shell.h"
#include "widgets/widgets.h"

namespace kv {

namespace {

// A name from another program's file, fit for a cell: no control codes.
std::string Shown(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return text;
}

}  // namespace

bool LockForEditing(const std::string& path, pc::EditLock& lock) {
  if (const auto other = pc::OtherEditorOf(path)) {
    const std::string text = pc::NameShown(FileNameVC(path)) +
                             "\nis being edited by " + Shown(other->user) +
                             "\n(process " + std::to_string(other->pid) +
                             ") since " + other->since;
    return MessageVC(" Edit ", text, " Edit anyway ", " Cancel ", "",
                     message::kBeingEdited) == 1;
  }
  lock.Take(path);
  return true;
}

}  // namespace kv
