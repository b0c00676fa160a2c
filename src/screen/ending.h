// The ways the program ends: quietly, with the exit banner, or with a fault
// report. Each throws ProgramExit, which KvMain turns into the exit status.
#pragma once

#include <string>

namespace kv {

// Whom to tell: ends the exit banner and the fault reports.
extern std::string ContactLine;

// Clears the screen to light grey on black; nothing is left on the terminal.
[[noreturn]] void EndQuietly();
// The title, a row of "~", the feedback line and the contact line.
[[noreturn]] void ExitBanner();
// "Error # n" and where (" in LoadVC function", ...), the request to tell
// the author, and the contact line; the program ends with status 0.
[[noreturn]] void FaultReport(int number, const std::string& where);

}  // namespace kv
