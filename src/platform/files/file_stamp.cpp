// What each file was when it was read, so that a save can tell whether
// another program changed it since.
#include <sys/stat.h>

#include <map>
#include <string>

#include "platform/files/file.h"
#include "platform/files/file_internal.h"

namespace kv::pc {

namespace {

std::map<std::string, FileStamp>& Stamps() {
  static std::map<std::string, FileStamp> stamps;
  return stamps;
}

FileStamp StampOf(const struct stat& st) {
  FileStamp s;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = st.st_size;
  s.seconds = st.st_mtim.tv_sec;
  s.nanoseconds = st.st_mtim.tv_nsec;
  s.changeSeconds = st.st_ctim.tv_sec;
  s.changeNanoseconds = st.st_ctim.tv_nsec;
  return s;
}

}  // namespace

void RememberStamp(const std::string& path, const struct stat& st) {
  Stamps()[path] = StampOf(st);
}

FileStamp StampWhenRead(const std::string& path) {
  auto it = Stamps().find(path);
  return it == Stamps().end() ? FileStamp() : it->second;
}

FileStamp StampNow(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? StampOf(st) : FileStamp();
}

}  // namespace kv::pc
