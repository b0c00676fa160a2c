// What the file channel and the emergency copy share: path parts and the
// one way bytes reach a file (with the tests' fault seam).
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <map>
#include <string>

namespace kv::pc {

// The directory part of path ("." when it has none) and the part after the
// last "/".
std::string DirName(const std::string& path);
std::string BaseName(const std::string& path);

// The files held in memory in place of the disk (testhooks.h), or null.
const std::map<std::string, std::string>* MemoryFiles();

// Notes st as what path was when it was opened for reading.
void RememberStamp(const std::string& path, const struct stat& st);

// The name of emergency copy number (0 for base.save, n for base.save.n)
// of a document named base in the folder dir (empty or ending in "/"), cut
// to the folder's file-name limit before ".save".
std::string EmergencyCopyName(const std::string& dir, const std::string& base,
                              int number);
// The highest copy number tried.
constexpr int kMaxCopyNumber = 99;
// The folders copies go to when the document's own cannot take one, each
// ending in "/", or empty when there is none: the home folder, and the
// user's private folder under TMPDIR (or /tmp), mode 0700, created when
// create is set; one that exists but is not the user's own 0700 folder is
// refused.
std::string HomeCopyFolder();
std::string PrivateCopyFolder(bool create);

// Writes every byte to fd; 0, or the errno of the failure.
int WriteAll(int fd, const char* data, size_t size);

// Gives the new file fd the owner and group of old where it got others
// (the process's, or a set-group-ID folder's group); false when it cannot.
bool GiveOwner(int fd, const struct stat& old);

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
