// The one table from the operating system's errors to the system's error
// numbers.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/files/file.h"
#include "platform/files/file_internal.h"
#include "platform/process/errors.h"

namespace kv::pc {

namespace {

int lastErrno = 0;  // of the last failure told by its number

// True when a directory on the way to path does not exist.
bool DirectoryMissing(const std::string& path) {
  if (path.find('/') == std::string::npos) return false;
  struct stat st;
  if (stat(DirName(path).c_str(), &st) == 0) return false;
  return errno == ENOENT || errno == ENOTDIR;
}

}  // namespace

std::string LastFailureReason() {
  if (lastErrno == 0) return "";
  std::string text = std::strerror(lastErrno);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(text[0]));
  return text;
}

void ForgetFailureReason() { lastErrno = 0; }

int ErrorNumberOfErrno(int err, const std::string& path) {
  lastErrno = err;
  switch (err) {
    case ENOENT:
      return DirectoryMissing(path) ? err::kPathNotFound : err::kFileNotFound;
    case ENOTDIR:
      return err::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return err::kPermissionDenied;
    case EISDIR:
    case EBUSY:
      return err::kPathFileAccess;
    case ENAMETOOLONG:
      return err::kBadFileName;
    case EMFILE:
    case ENFILE:
      return err::kTooManyFiles;
    case ENOSPC:
    case EDQUOT:
      return err::kDiskFull;
    case EIO:
    default:
      return err::kDeviceIoError;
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
