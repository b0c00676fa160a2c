// The terminal's saved modes and the signals that concern full-screen mode.
// A resize, stop and continue, and the requests to end (SIGTERM, SIGHUP,
// SIGINT and every other signal that would end the program) arrive through a
// pipe that the key wait watches with the keyboard; a crash signal puts the
// terminal back before the program dies.
#pragma once

#include <cstddef>
#include <string>

namespace kv::pc {

// Saves the modes of standard input and output as they are now.
void SaveTerminalModes();
// Puts the saved modes back.
void RestoreTerminalModes();

// The bytes that leave full-screen mode, written on a crash before the
// modes are put back; empty once full-screen mode has ended.
void SetCrashReset(const std::string& bytes);

// The lock a crash removes on its way out (when it is still the link whose
// target is text); an empty path: none.
void SetCrashLock(const std::string& path, const std::string& text);

// The process group of the check that runs, which a crash kills on its way
// out; 0: none.
void SetCrashCheckGroup(int pid);

// Installs the handlers; ReleaseSignals puts the former ones back.
void CatchSignals();
void ReleaseSignals();

// The read end of the pipe (-1 before CatchSignals).
int SignalPipe();

// SIGXFSZ ignored for the rest of the run: a write past the file-size limit
// fails instead of ending the program.
void IgnoreFileSizeLimit();

// Writes the n bytes at p to fd from a signal handler, giving up at the
// first failure. The program's other writes (WriteAll, TerminalWrite) touch
// state a handler may have interrupted; this uses write(2) and errno only.
void SignalSafeWrite(int fd, const char* p, size_t n);

// True once a signal has asked the program to end: from then on a write to
// the terminal must not wait for ever (the terminal may have stopped reading).
bool EndRequested();
// The signal that asked first, 0 before any did.
int EndSignal();

// Stops the process as SIGTSTP does by default; returns once continued.
void StopAsAsked();

// What arrived besides a request to end; each flag is only ever set.
struct SignalsTaken {
  bool resized = false;    // SIGWINCH
  bool stop = false;       // SIGTSTP: put the terminal back and stop
  bool continued = false;  // SIGCONT: take the terminal again
};

// Takes the signals that arrived into taken; the result is a request to end
// (its signal number) or 0.
int TakeSignals(SignalsTaken& taken);

}  // namespace kv::pc
