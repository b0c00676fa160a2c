// The owner, the group and the extended attributes, the POSIX access ACL
// among them (system.posix_acl_access), carried from a file onto its
// replacement.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/files/file_internal.h"
#include "platform/process/testhooks.h"

namespace kv::pc {

namespace {

bool failNextCopy = false;  // tests: the next copy fails

// The attribute names of fd; false when they cannot be listed. A file
// system without extended attributes has none.
bool ListNames(int fd, std::vector<std::string>& names) {
  names.clear();
  std::string buf;
  for (;;) {
    ssize_t n = flistxattr(fd, nullptr, 0);
    if (n < 0) return errno == ENOTSUP;
    if (n == 0) return true;
    buf.resize(static_cast<size_t>(n));
    n = flistxattr(fd, buf.data(), buf.size());
    if (n >= 0) {
      buf.resize(static_cast<size_t>(n));
      break;
    }
    if (errno != ERANGE) return false;  // it grew meanwhile: ask again
  }
  for (size_t at = 0; at < buf.size();) {
    size_t end = buf.find('\0', at);
    if (end == std::string::npos) end = buf.size();
    if (end > at) names.emplace_back(buf, at, end - at);
    at = end + 1;
  }
  return true;
}

bool ReadValue(int fd, const std::string& name, std::string& value) {
  for (;;) {
    ssize_t n = fgetxattr(fd, name.c_str(), nullptr, 0);
    if (n < 0) return false;
    value.resize(static_cast<size_t>(n));
    if (n == 0) return true;
    n = fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (n >= 0) {
      value.resize(static_cast<size_t>(n));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

}  // namespace

void FailAttributeCopy() { failNextCopy = true; }

bool GiveOwner(int fd, const struct stat& old) {
  struct stat now;
  if (fstat(fd, &now) != 0) return false;
  // Only what differs is changed: a user may keep their own id but not
  // set it to another's.
  uid_t uid = now.st_uid == old.st_uid ? static_cast<uid_t>(-1) : old.st_uid;
  gid_t gid = now.st_gid == old.st_gid ? static_cast<gid_t>(-1) : old.st_gid;
  if (uid == static_cast<uid_t>(-1) && gid == static_cast<gid_t>(-1))
    return true;
  return fchown(fd, uid, gid) == 0;
}

bool CopyAttributes(int from, int to) {
  if (failNextCopy) {
    failNextCopy = false;
    return false;
  }
  std::vector<std::string> names, present;
  if (!ListNames(from, names) || !ListNames(to, present)) return false;
  // What the new file got by itself (a directory's default ACL, a label)
  // and the old one lacks would change who may do what with it.
  for (const std::string& name : present) {
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    if (fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return false;
  }
  std::string value;
  for (const std::string& name : names) {
    if (!ReadValue(from, name, value)) return false;
    if (fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
      return false;
  }
  return true;
}

}  // namespace kv::pc
