// What the file channel and the emergency copy share: path parts and the
// one way bytes reach a file (with the tests' fault seam).
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace kv::pc {

// The directory part of path ("." when it has none) and the part after the
// last "/".
std::string DirName(const std::string& path);
std::string BaseName(const std::string& path);

// Notes st as what path was when it was opened for reading.
void RememberStamp(const std::string& path, const struct stat& st);

// Writes every byte to fd; 0, or the errno of the failure.
int WriteAll(int fd, const char* data, size_t size);

// True when to now holds exactly the extended attributes of from, its
// access ACL among them; false when one could not be read, set or removed.
bool CopyAttributes(int from, int to);

// A complete, synced copy of the file open as from (readable), made beside
// target and readable by its owner only; its name. Raises the system's
// error number.
std::string KeepCopy(int from, const std::string& target);
// After a failed write into target itself: the kept bytes go back into
// target and the copy is removed; when target cannot take them, the copy
// replaces it by name. Never raises.
void PutBack(const std::string& keep, const std::string& target);
// After a complete write into target itself: the kept copy is removed.
void DropKeptCopy(const std::string& keep);

}  // namespace kv::pc
