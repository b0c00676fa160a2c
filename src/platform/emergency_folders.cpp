// Where emergency copies go and what they are called: beside the document,
// else in the home folder, else in a private folder under TMPDIR; the names
// base.save, base.save.1, ... cut to the folder's file-name limit.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/file_internal.h"

namespace kv::pc {

namespace {

constexpr size_t kDefaultNameMax = 255;

// The longest file name dir takes.
size_t NameMax(const std::string& dir) {
  long max = pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  return max > 0 ? static_cast<size_t>(max) : kDefaultNameMax;
}

// base followed by suffix, base cut so that the name fits in max bytes (not
// inside a UTF-8 character, so that the name stays readable).
std::string FitName(const std::string& base, const std::string& suffix,
                    size_t max) {
  if (base.size() + suffix.size() <= max) return base + suffix;
  size_t keep = max > suffix.size() ? max - suffix.size() : 0;
  while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
    --keep;
  return base.substr(0, keep) + suffix;
}

// The user's own folder, closed to everyone else: anything else under a
// shared TMPDIR may be another user's trap.
bool IsPrivateFolder(const std::string& dir) {
  struct stat st;
  return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == geteuid() && (st.st_mode & 07777) == 0700;
}

}  // namespace

std::string EmergencyCopyName(const std::string& dir, const std::string& base,
                              int number) {
  std::string suffix = ".save";
  if (number > 0) suffix += "." + std::to_string(number);
  return dir + FitName(base, suffix, NameMax(dir));
}

std::string PrivateCopyFolder(bool create) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp && tmp[0] == '/' ? tmp : "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir != "/") dir += "/";
  dir += "kvedit-" + std::to_string(geteuid());
  if (create && mkdir(dir.c_str(), 0700) == 0) {
    // The umask may have narrowed the new folder's mode; it must be 0700.
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      fchmod(fd, 0700);
      close(fd);
    }
  }
  return IsPrivateFolder(dir) ? dir + "/" : std::string();
}

std::string HomeCopyFolder() {
  const char* home = std::getenv("HOME");
  return home && home[0] == '/' ? std::string(home) + "/" : std::string();
}

}  // namespace kv::pc
