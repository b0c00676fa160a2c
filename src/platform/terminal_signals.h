// The terminal's saved modes and the signals that concern full-screen mode.
// A resize and the requests to end (SIGTERM, SIGHUP, SIGINT) arrive through
// a pipe that the key wait watches with the keyboard; a crash signal puts
// the terminal back before the program dies.
#pragma once

#include <string>

namespace kv::pc {

// Saves the modes of standard input and output as they are now.
void SaveTerminalModes();
// Puts the saved modes back.
void RestoreTerminalModes();

// The bytes that leave full-screen mode, written on a crash before the
// modes are put back; empty once full-screen mode has ended.
void SetCrashReset(const std::string& bytes);

// Installs the handlers; ReleaseSignals puts the former ones back.
void CatchSignals();
void ReleaseSignals();

// The read end of the pipe (-1 before CatchSignals).
int SignalPipe();

// Takes the signals that arrived: resized is set when the size changed;
// the result is a request to end (its signal number) or 0.
int TakeSignals(bool& resized);

}  // namespace kv::pc
