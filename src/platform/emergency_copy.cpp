// The copy of an unsaved document written when the program must end at once
// (the terminal gone, a fault): never over an existing file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/file.h"
#include "platform/file_internal.h"

namespace kv::pc {

namespace {

constexpr int kMaxSuffix = 99;

// Creates the first free name of stem.save, stem.save.1, ... and writes
// bytes to it. The copy's path, or empty with err set.
std::string WriteFirstFree(const std::string& stem, const std::string& bytes,
                           mode_t mode, int& err) {
  for (int i = 0; i <= kMaxSuffix; ++i) {
    std::string name = stem + ".save";
    if (i > 0) name += "." + std::to_string(i);
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      err = errno;
      return "";
    }
    // The umask may narrow the mode given to open; nothing may widen it.
    err = WriteAll(fd, bytes.data(), bytes.size());
    if (!err && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && !err) err = errno;
    if (!err) return name;
    unlink(name.c_str());
    return "";
  }
  err = EEXIST;
  return "";
}

std::vector<std::string>& Written() {
  static std::vector<std::string> copies;
  return copies;
}

}  // namespace

std::string WriteEmergencyCopy(const std::string& path,
                               const std::string& bytes) {
  if (path.empty() || path.find('\0') != std::string::npos) return "";
  // Owner read and write, and for others no more than the file allows them.
  mode_t mode = 0600;
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    mode |= st.st_mode & 0066;

  int err = 0;
  std::string copy = WriteFirstFree(path, bytes, mode, err);
  if (copy.empty()) {
    const char* home = std::getenv("HOME");
    std::string base = BaseName(path);
    if (home && home[0] == '/' && !base.empty())
      copy = WriteFirstFree(std::string(home) + "/" + base, bytes, mode, err);
  }
  if (!copy.empty()) Written().push_back(copy);
  return copy;
}

const std::vector<std::string>& EmergencyCopiesWritten() { return Written(); }

}  // namespace kv::pc
