// Finding a document's emergency copies again: the newest one that is newer
// than the document, by the names and in the folders they are written to.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <iterator>

#include "platform/emergency.h"
#include "platform/file.h"
#include "platform/file_internal.h"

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

}  // namespace

EmergencyCopy FindEmergencyCopy(const std::string& path) {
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
  const std::string folders[] = {path.substr(0, path.size() - base.size()),
                                 HomeCopyFolder(), PrivateCopyFolder(false)};
  struct timespec newest = since;
  for (size_t f = 0; f < std::size(folders); ++f) {
    if (f > 0 && folders[f].empty()) continue;
    for (int i = 0; i <= kMaxCopyNumber; ++i) {
      std::string name = EmergencyCopyName(folders[f], base, i);
      struct stat st;
      if (lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
          st.st_uid != geteuid() || !Newer(st.st_mtim, newest))
        continue;
      newest = st.st_mtim;
      found.path = name;
      found.time = LocalTime(st.st_mtim.tv_sec);
      found.device = st.st_dev;
      found.inode = st.st_ino;
    }
  }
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
  return unlink(copy.path.c_str()) == 0;
}

}  // namespace kv::pc
