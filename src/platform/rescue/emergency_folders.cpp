// Where emergency copies go: beside the document, else in the home folder,
// else in a private folder under TMPDIR; and the document's full path,
// which names a copy away from the document.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "platform/files/file_internal.h"

namespace kv::pc {

namespace {

constexpr size_t kDefaultNameMax = 255;

// The user's own folder, closed to everyone else: anything else under a
// shared TMPDIR may be another user's trap.
bool IsPrivateFolder(const std::string& dir) {
  struct stat st;
  return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == geteuid() && (st.st_mode & 07777) == 0700;
}

// path with its links resolved, or empty when some part of it is missing.
std::string Resolved(const std::string& path) {
  std::unique_ptr<char, decltype(&free)> full(realpath(path.c_str(), nullptr),
                                              &free);
  return full ? std::string(full.get()) : std::string();
}

// path made absolute by the working folder alone, "." parts and doubled
// "/" left out: for a document whose folder is already gone.
std::string Absolute(const std::string& path) {
  std::string from = path;
  if (from.empty() || from[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return std::string();
    from = std::string(cwd) + "/" + from;
  }
  std::string out;
  size_t at = 0;
  while (at < from.size()) {
    size_t end = from.find('/', at);
    if (end == std::string::npos) end = from.size();
    std::string part = from.substr(at, end - at);
    if (!part.empty() && part != ".") out += "/" + part;
    at = end + 1;
  }
  return out.empty() ? "/" : out;
}

}  // namespace

size_t NameMax(const std::string& dir) {
  long max = pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  return max > 0 ? static_cast<size_t>(max) : kDefaultNameMax;
}

std::string DocumentFullPath(const std::string& path) {
  static std::map<std::string, std::string> found;
  if (auto it = found.find(path); it != found.end()) return it->second;
  std::string full = Resolved(path);
  if (full.empty()) {
    // A file not made yet: its folder's path and its name.
    std::string dir = Resolved(DirName(path));
    full = dir.empty() ? Absolute(path)
                       : (dir == "/" ? "" : dir) + "/" + BaseName(path);
  }
  if (!full.empty()) found.emplace(path, full);
  return full;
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
