// The check a save runs before the new text replaces the file: the file it
// reads, the command run on it with its time limit, and whether a control
// file that names a check may be trusted with one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv::pc {

// How long a check may run, and how much of what it writes is kept.
constexpr int kCheckSeconds = 30;
constexpr int kCheckLines = 200;

// A command as its words: split at blanks (spaces and tabs), no shell, no
// quoting; empty when it has none.
std::vector<std::string> CommandWords(std::string_view command);

// How a check ended.
struct CheckRun {
  enum class Ending { kPassed, kFailed, kTimedOut, kNotRun };
  Ending ending = Ending::kNotRun;
  // kFailed: its exit status, or the signal that ended it (status -1).
  int status = 0;
  int signal = 0;
  // What it wrote on standard output and standard error, in the order it
  // wrote it: its first kCheckLines lines, the rest read and dropped.
  std::string output;
  // kNotRun: why, in the system's words ("no such file or directory").
  std::string reason;
};

// Runs the command words with file as its last argument: the first word
// looked up in PATH, with the user's rights and environment, standard input
// from /dev/null, standard output and error into one pipe read here, in a
// session of its own (so no controlling terminal), every signal at its
// default and none blocked. After kCheckSeconds it is killed, with its
// whole process group; so is what it left running once it ended. A request
// to end the program (an ending signal) kills it too and raises
// TerminateRequest at once. No zombie is left.
CheckRun RunCheck(const std::vector<std::string>& words,
                  const std::string& file);

// The file a check reads: bytes written and synced beside target (beside
// the file a symbolic link names), readable by the user alone, named as an
// unfinished save of this process is, so that what a killed run leaves is
// never offered as a save and a later run removes it; in the user's private
// folder under TMPDIR when the document's folder takes no new file. Its
// path; raises the system's error number.
std::string WriteCheckFile(const std::string& target, std::string_view bytes);
// Removes it. Never raises.
void RemoveCheckFile(const std::string& path);

// True when someone other than the user (and root) could have written what
// the file at path says: the file, or the folder it is in, group- or
// world-writable or owned by another user; through symbolic links, each
// link's folder and the file it names. A file that cannot be looked at
// counts as such.
bool OthersMayWrite(const std::string& path);

}  // namespace kv::pc
