// Seams the tests set: the executable's path as the program sees it, a
// failing write, a check's time limit, and files in memory.
#pragma once

#include <map>
#include <string>

namespace kv::pc {

// When not empty, the path the program takes as its own executable's.
void SetProgramPathOverride(const std::string& path);
// The running executable's full path (/proc/self/exe resolved), or the
// override.
std::string ExecutablePath();

// The next write to a file fails with err (ENOSPC: a full disk); 0 disarms.
void FailWritesWith(int err);
// The next file opened for reading fails as when memory cannot hold its
// bytes (error 7).
void FailNextReadForMemory();
// The next copy of a file's extended attributes onto its replacement fails,
// as for an attribute the new file cannot take.
void FailAttributeCopy();

// The next save is ended by SIGKILL once its new file is written, synced
// and marked complete, before that file replaces the document: what a kill
// at that moment leaves (run in a child process).
void KillSaveBeforeReplace();

// A check command is killed after ms milliseconds instead of its 30
// seconds; 0 puts the 30 seconds back.
void SetCheckTimeLimit(long ms);

// Files held in memory in place of the disk (the fuzzers): while files is
// set, channel 1 reads a path from it (a missing one gives 53) and a closed
// output channel stores its bytes in it; nullptr puts the disk back.
void UseMemoryFiles(std::map<std::string, std::string>* files);

}  // namespace kv::pc
