// Finding a document's emergency copies again: the newest one that is newer
// than the document, by the names it is written under, each folder read
// once.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <memory>

#include "platform/files/file.h"
#include "platform/files/file_internal.h"
#include "platform/rescue/emergency.h"

namespace kv::pc {

namespace {

bool Newer(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

std::string LocalTime(time_t when) {
  struct tm local;
  char text[32];
  if (!localtime_r(&when, &local) ||
      strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0)
    return std::string();
  return text;
}

// The folder dir (empty for ".") as a full path ending in "/", so that the
// user is told where a copy is wherever the program was started.
std::string FullFolder(const std::string& dir) {
  std::unique_ptr<char, decltype(&free)> full(
      realpath(dir.empty() ? "." : dir.c_str(), nullptr), &free);
  if (!full) return dir;
  std::string out = full.get();
  return out == "/" ? out : out + "/";
}

// 1 when the record at path holds key, 0 when there is no record, -1 when
// it holds anything else or cannot be read.
int Record(const std::string& path, const std::string& key) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : -1;
  std::string want = key + "\n", got(want.size() + 1, '\0');
  size_t have = 0;
  while (have < got.size()) {
    ssize_t n = read(fd, got.data() + have, got.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<size_t>(n);
  }
  close(fd);
  got.resize(have);
  return got == want ? 1 : -1;
}

}  // namespace

EmergencyCopy CopyFound(const std::string& path, const struct stat& st) {
  EmergencyCopy copy;
  copy.path = path;
  copy.time = LocalTime(st.st_mtim.tv_sec);
  copy.device = st.st_dev;
  copy.inode = st.st_ino;
  return copy;
}

EmergencyCopy FindEmergencyCopyIn(const std::string& path,
                                  FolderNames& folders) {
  EmergencyCopy found;
  if (path.empty() || path.find('\0') != std::string::npos) return found;
  const std::string base = BaseName(path);
  if (base.empty()) return found;
  // A copy counts when it is newer than the document; when the document is
  // gone, any copy does. A path that names no plain file has none.
  struct stat doc;
  struct timespec since = {0, 0};
  if (stat(path.c_str(), &doc) == 0) {
    if (!S_ISREG(doc.st_mode)) return found;
    since = doc.st_mtim;
  } else if (errno != ENOENT) {
    return found;
  }
  const std::string full = DocumentFullPath(path);
  const struct {
    std::string dir;
    NameStem stem;
  } places[] = {
      {path.substr(0, path.size() - base.size()), StemOfName(base)},
      {HomeCopyFolder(), StemOfPath(full)},
      {PrivateCopyFolder(false), StemOfPath(full)},
  };
  struct timespec newest = since;
  for (size_t f = 0; f < std::size(places); ++f) {
    const auto& [dir, stem] = places[f];
    if (f > 0 && (dir.empty() || full.empty())) continue;
    std::string shown;  // the folder's full path, once a copy is there
    for (const std::string& name : folders.In(dir)) {
      bool isShort;
      size_t at = StemAt(stem, name, isShort);
      if (at == 0 || CopyNumber(std::string_view(name).substr(at)) < 0)
        continue;
      struct stat st;
      if (lstat((dir + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
          st.st_uid != geteuid() || !Newer(st.st_mtim, newest))
        continue;
      // A short form (or a name that has a record after all) belongs to
      // the document its record names; a name without one is only the
      // document's whole stem.
      std::string record = dir + name + std::string(kRecordSuffix);
      int recorded = Record(record, stem.key);
      if (recorded < 0 || (recorded == 0 && isShort)) continue;
      if (shown.empty()) shown = FullFolder(dir);
      newest = st.st_mtim;
      found = CopyFound(shown + name, st);
      if (recorded > 0)
        found.record = shown + name + std::string(kRecordSuffix);
    }
  }
  return found;
}

EmergencyCopy FindEmergencyCopy(const std::string& path) {
  FolderNames folders;
  return FindEmergencyCopyIn(path, folders);
}

Leftovers FindLeftovers(const std::string& path) {
  FolderNames folders;
  Leftovers found;
  found.saves = FindInterruptedSavesIn(path, folders);
  found.copy = FindEmergencyCopyIn(path, folders);
  return found;
}

bool TakeEmergencyCopy(const EmergencyCopy& copy, const std::string& path) {
  FileStamp read = StampWhenRead(copy.path);
  if (copy.path.empty() || read.size < 0 || read.device != copy.device ||
      read.inode != copy.inode)
    return false;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) RememberStamp(path, st);
  return true;
}

bool RemoveEmergencyCopy(const EmergencyCopy& copy) {
  struct stat st;
  if (copy.path.empty() || lstat(copy.path.c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode) || st.st_dev != copy.device ||
      st.st_ino != copy.inode)
    return false;
  if (unlink(copy.path.c_str()) != 0) return false;
  if (!copy.record.empty()) unlink(copy.record.c_str());
  return true;
}

}  // namespace kv::pc
