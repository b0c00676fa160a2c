// Failures as the system's error numbers, and the non-error ways out of the
// program's code (program end, end of a test script, a termination request).
#pragma once

#include <exception>

namespace kv {

// The system's error numbers.
namespace err {
constexpr int kIllegalFunctionCall = 5;
constexpr int kOutOfMemory = 7;
constexpr int kSubscriptOutOfRange = 9;
constexpr int kOutOfStringSpace = 14;
constexpr int kBadFileNumber = 52;  // bad file name or number
constexpr int kFileNotFound = 53;
constexpr int kFileAlreadyOpen = 55;
constexpr int kFieldStatementActive = 56;
constexpr int kDeviceIoError = 57;
constexpr int kDiskFull = 61;
constexpr int kInputPastEnd = 62;  // input past end of file
constexpr int kBadFileName = 64;
constexpr int kTooManyFiles = 67;
constexpr int kPermissionDenied = 70;
constexpr int kPathFileAccess = 75;  // path/file access error
constexpr int kPathNotFound = 76;
constexpr int kInvalidName = 81;
}  // namespace err

// A failure carrying one of the system's error numbers (err::k...).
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
