// The one table from the operating system's errors to the system's error
// numbers.
#include <sys/stat.h>

#include <cerrno>

#include "platform/file.h"
#include "platform/file_internal.h"

namespace kv::pc {

namespace {

// True when a directory on the way to path does not exist.
bool DirectoryMissing(const std::string& path) {
  if (path.find('/') == std::string::npos) return false;
  struct stat st;
  if (stat(DirName(path).c_str(), &st) == 0) return false;
  return errno == ENOENT || errno == ENOTDIR;
}

}  // namespace

int ErrorNumberOfErrno(int err, const std::string& path) {
  switch (err) {
    case ENOENT:
      return DirectoryMissing(path) ? 76 : 53;  // path not found : not found
    case ENOTDIR:
      return 76;
    case EACCES:
    case EPERM:
    case EROFS:
      return 70;  // permission denied
    case EISDIR:
    case EBUSY:
      return 75;  // path/file access error
    case ENAMETOOLONG:
      return 64;  // bad file name
    case EMFILE:
    case ENFILE:
      return 67;  // too many files
    case ENOSPC:
    case EDQUOT:
      return 61;  // disk full
    case EIO:
    default:
      return 57;  // device I/O error
  }
}

std::string DirName(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace kv::pc
