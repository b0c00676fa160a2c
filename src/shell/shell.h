// The program: start-up, the command line, the file menu and the end.
#pragma once

#include <string>
#include <vector>

#include "shell/arguments.h"

namespace kv {

// Runs the program with its arguments on the current console; returns the
// exit status (ProgramExit is caught inside).
int KvMain(const std::vector<std::string>& args);

// One file named on the command line, loaded (or begun, when it is not
// there yet) and edited, at its place when one was given.
void EditFromCommandLine(const FileToEdit& file);
// The short usage text of --help and the --version line (UTF-8).
std::string UsageText();
std::string VersionText();

// 0 when the control file was not loaded, -1 after F10 or Esc.
int RunFileMenu();

}  // namespace kv
