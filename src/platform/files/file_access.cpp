// Whether a save can succeed, told before the user edits.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files/file.h"
#include "platform/files/file_internal.h"

namespace kv::pc {

bool CanSave(const std::string& path) {
  // Through symbolic links: a save writes the link's target.
  char* resolved = realpath(path.c_str(), nullptr);
  const std::string target = resolved ? resolved : path;
  free(resolved);
  struct stat st;
  if (stat(target.c_str(), &st) != 0)
    return errno == ENOENT && access(DirName(target).c_str(), W_OK) == 0;
  if (access(target.c_str(), W_OK) != 0) return false;
  return st.st_nlink > 1 || access(DirName(target).c_str(), W_OK | X_OK) == 0;
}

int FileMode(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

void LimitMode(const std::string& path, int mode) {
  const int now = FileMode(path);
  if (now >= 0 && (now & ~mode) != 0)
    chmod(path.c_str(), static_cast<mode_t>(now & mode));
}

}  // namespace kv::pc
