// The control file kvedit.ctl: where it is read from, and what an entry
// opens.
#pragma once

#include <string>

namespace kv {

// HomeDir + "kvedit.ctl"; when that file is missing (an installed program's
// directory holds none) the user's <config home>/kvedit/kvedit.ctl if that
// one exists. Otherwise HomeDir + "kvedit.ctl", whose absence the loader
// reports.
std::string ControlFilePath();

// The path an entry opens: its first word, leading blanks skipped, up to the
// next blank; used as written.
std::string EntryPath(const std::string& entry);

// What in an entry names the check its file's saves run: " --check=" after
// its first word, a blank before it, and the command from there to the end
// of the line. EntryCheck gives the command (empty when there is none),
// EntryWithoutCheck the entry as the menu shows it, without it.
std::string EntryCheck(const std::string& entry);
std::string EntryWithoutCheck(const std::string& entry);

}  // namespace kv
