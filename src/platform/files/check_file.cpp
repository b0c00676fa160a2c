// The file a check command reads, and whether a control file may name a
// command to run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/files/file.h"
#include "platform/files/file_internal.h"
#include "platform/process/check_command.h"
#include "platform/process/errors.h"

namespace kv::pc {

namespace {

// A new file from the template, or -1 with errno set.
int Create(std::string& temp) {
  int fd;
  do {
    fd = mkostemp(temp.data(), O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool OwnOrRoot(const struct stat& st) {
  return st.st_uid == geteuid() || st.st_uid == 0;
}

bool OthersWrite(const struct stat& st) {
  return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// True when the folder dir and every folder above it are safe from others:
// the user's own or root's and writable by no one else, except that a
// folder above may be one where only owners remove names (/tmp).
bool FoldersSafe(const std::string& dir) {
  char* real = realpath(dir.c_str(), nullptr);
  if (real == nullptr) return false;
  std::string at = real;
  free(real);
  for (bool first = true;; first = false) {
    struct stat st;
    if (stat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !OwnOrRoot(st))
      return false;
    if (OthersWrite(st) && (first || (st.st_mode & S_ISVTX) == 0)) return false;
    if (at == "/") return true;
    const size_t slash = at.rfind('/');
    at = slash == 0 ? "/" : at.substr(0, slash);
  }
}

}  // namespace

std::string WriteCheckFile(const std::string& target, std::string_view bytes) {
  const std::string real = FollowLinks(target);
  std::string temp = SaveFileTemplate(real);
  int fd = Create(temp);
  if (fd < 0) {
    const int err = errno;
    // A file written into itself needs no room in its folder; its check
    // does, and takes it in the user's own.
    const std::string own = PrivateCopyFolder(true);
    if (!own.empty() && err != ENOSPC && err != EDQUOT) {
      temp = SaveFileTemplate(own + BaseName(real));
      fd = Create(temp);
    }
    if (fd < 0) RaiseError(ErrorNumberOfErrno(err, real));
  }
  int err = WriteAll(fd, bytes.data(), bytes.size());
  if (!err && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && !err && errno != EINTR) err = errno;
  if (err) {
    unlink(temp.c_str());
    RaiseError(ErrorNumberOfErrno(err, real));
  }
  return temp;
}

void RemoveCheckFile(const std::string& path) {
  if (!path.empty()) unlink(path.c_str());
}

bool OthersMayWrite(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    if (!FoldersSafe(DirName(at))) return true;
    struct stat st;
    if (lstat(at.c_str(), &st) != 0) return true;
    if (!S_ISLNK(st.st_mode)) return !OwnOrRoot(st) || OthersWrite(st);
    std::string to(PATH_MAX, '\0');
    const ssize_t n = readlink(at.c_str(), to.data(), to.size());
    if (n <= 0) return true;
    to.resize(static_cast<size_t>(n));
    at = to[0] == '/' ? to : DirName(at) + "/" + to;
  }
  return true;
}

}  // namespace kv::pc
