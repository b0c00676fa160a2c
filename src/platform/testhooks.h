// Seams the tests set: the executable's path as the program sees it, and a
// failing write.
#pragma once

#include <string>

namespace kv::pc {

// When not empty, the path the program takes as its own executable's.
void SetProgramPathOverride(const std::string& path);
// The running executable's full path (/proc/self/exe resolved), or the
// override.
std::string ExecutablePath();

// The next write to a file fails with err (ENOSPC: a full disk); 0 disarms.
void FailWritesWith(int err);
// The next copy of a file's extended attributes onto its replacement fails,
// as for an attribute the new file cannot take.
void FailAttributeCopy();

}  // namespace kv::pc
