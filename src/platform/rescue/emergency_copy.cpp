// The copy of an unsaved document written when the program must end at once
// (the terminal gone, a fault): never over an existing file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file.h"
#include "platform/files/file_internal.h"

namespace kv::pc {

namespace {

// The copy in the document's group when the user may give it that group;
// otherwise the group it got may not read it.
void SetGroup(int fd, const struct stat* doc) {
  struct stat st;
  if (!doc || fstat(fd, &st) != 0 || st.st_gid == doc->st_gid) return;
  if (fchown(fd, static_cast<uid_t>(-1), doc->st_gid) != 0)
    fchmod(fd, st.st_mode & 07707);
}

// The record beside a copy named by the short form: the key it belongs
// to and a line end. 0, or the errno of the failure.
int WriteRecord(const std::string& path, const std::string& key) {
  // Only a record whose copy is gone can be in the way: the copy's name was
  // free.
  unlink(path.c_str());
  int fd = open(path.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  std::string text = key + "\n";
  int err = WriteAll(fd, text.data(), text.size());
  if (!err && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && !err) err = errno;
  if (err) unlink(path.c_str());
  return err;
}

// Creates the first free name of STEM.save, STEM.save.1, ... in the folder
// dir (empty or ending in "/") and writes bytes to it; a copy named by the
// short form gets its record first. The copy's path, or empty with err set.
std::string WriteFirstFree(const std::string& dir, const NameStem& stem,
                           const std::string& bytes, mode_t mode,
                           const struct stat* doc, int& err) {
  bool isShort;
  const std::string first =
      dir +
      StemToWrite(stem, NameMax(dir),
                  CopySuffix(kMaxCopyNumber).size() + kRecordSuffix.size(),
                  isShort);
  for (int i = 0; i <= kMaxCopyNumber; ++i) {
    std::string name = first + CopySuffix(i);
    // The umask may narrow the mode given to open; nothing may widen it.
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      err = errno;
      return "";
    }
    std::string record = name + std::string(kRecordSuffix);
    err = isShort ? WriteRecord(record, stem.key) : 0;
    if (!err) {
      SetGroup(fd, doc);
      err = WriteAll(fd, bytes.data(), bytes.size());
    }
    if (!err && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && !err) err = errno;
    if (!err) return name;
    unlink(name.c_str());
    if (isShort) unlink(record.c_str());
    return "";
  }
  err = EEXIST;
  return "";
}

std::vector<std::string>& Written() {
  static std::vector<std::string> copies;
  return copies;
}

std::vector<std::string>& Failed() {
  static std::vector<std::string> documents;
  return documents;
}

}  // namespace

std::string WriteEmergencyCopy(const std::string& path,
                               const std::string& bytes) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    Failed().push_back(path);
    return "";
  }
  // Owner read and write, and for others no more than the file allows them.
  mode_t mode = 0600;
  struct stat st;
  const struct stat* doc = nullptr;
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    mode |= st.st_mode & 0066;
    doc = &st;
  }

  int err = 0;
  std::string base = BaseName(path);
  std::string copy;
  if (!base.empty())
    copy = WriteFirstFree(path.substr(0, path.size() - base.size()),
                          StemOfName(base), bytes, mode, doc, err);
  // Then the home folder, and when even that cannot take it, a folder of
  // the user's own in the temporary folder: a change is lost only when no
  // folder at all takes its copy. There the copy is named by the document's
  // full path, so that it is offered for this document and no other.
  const std::string full = base.empty() ? "" : DocumentFullPath(path);
  std::string home = HomeCopyFolder();
  if (copy.empty() && !full.empty() && !home.empty())
    copy = WriteFirstFree(home, StemOfPath(full), bytes, mode, doc, err);
  if (copy.empty() && !full.empty()) {
    std::string own = PrivateCopyFolder(true);
    if (!own.empty())
      copy = WriteFirstFree(own, StemOfPath(full), bytes, mode, doc, err);
  }
  if (!copy.empty())
    Written().push_back(copy);
  else
    Failed().push_back(path);
  return copy;
}

const std::vector<std::string>& EmergencyCopiesWritten() { return Written(); }

const std::vector<std::string>& EmergencyCopiesFailed() { return Failed(); }

}  // namespace kv::pc
