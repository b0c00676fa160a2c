// The program: start-up, the command line, the file menu and the end.
#pragma once

#include <string>
#include <vector>

#include "shell/arguments.h"

namespace kv {

namespace pc {
class EditLock;
}

// Runs the program with its arguments on the current console; returns the
// exit status (ProgramExit is caught inside).
int KvMain(const std::vector<std::string>& args);

// One file named on the command line, loaded (or begun, when it is not
// there yet) and edited, at its place when one was given; check (empty:
// none) runs before each save.
void EditFromCommandLine(const FileToEdit& file, const std::string& check);
// The short usage text of --help and the --version line (UTF-8).
std::string UsageText();
std::string VersionText();

// 0 when the control file was not loaded, -1 after F10 or Esc.
int RunFileMenu();

// Before the document at path opens: when another process edits it (its
// lock or swap file beside it), the question "NAME is being edited by USER
// (process N) since TIME", edit anyway or cancel; otherwise this run's
// lock is taken on it, held by lock. False when the user cancelled.
bool LockForEditing(const std::string& path, pc::EditLock& lock);

}  // namespace kv
