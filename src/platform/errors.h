// Failures as the system's error numbers, and the non-error ways out of the
// program's code (program end, end of a test script, a termination request).
#pragma once

#include <exception>

namespace kv {

// A failure carrying one of the system's error numbers (5, 7, 9, 53, ...).
struct VcError {
  int number;
};

[[noreturn]] void RaiseError(int number);

// The error number of the exception being handled: VcError as it is, the
// C++ library's own failures as bad_alloc 7, out_of_range 9, length_error 14,
// anything else 5. Call only inside a catch block for std::exception or
// VcError (never rethrows).
int ErrorNumberOf(std::exception_ptr e);

// Inside a catch (...) block: the error number of the exception being
// handled when it is a failure (a VcError or one of the C++ library's, as
// ErrorNumberOf numbers them); any other exception (ProgramExit,
// TerminateRequest, ScriptEnd) is rethrown as it is.
int FailureNumber();

// Thrown to end the program with a status; caught by KvMain only. With
// printScreen the text on the screen (exit banner, fault report) is written
// on the normal terminal screen after full-screen mode ends.
struct ProgramExit {
  int status;
  bool printScreen;
};

// Thrown by the key wait when the program must end at once (SIGHUP, SIGTERM,
// the terminal gone). Not a VcError: the handlers let it pass, the editor
// writes its emergency copy first.
struct TerminateRequest {
  int signal;
};

// Thrown by the script console when a test's key script has run out.
struct ScriptEnd {};

}  // namespace kv
