// The copy of the old file kept beside it while a save writes into the file
// itself (other hard links, attributes that a new file cannot carry), and
// putting it back when that save fails or was killed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files/file.h"
#include "platform/files/file_internal.h"
#include "platform/process/errors.h"

namespace kv::pc {

namespace {

constexpr size_t kChunk = 1 << 16;

// Every byte of from (from its start) to to; 0 or the errno.
int CopyBytes(int from, int to) {
  std::string buf(kChunk, '\0');
  off_t at = 0;
  for (;;) {
    ssize_t n = pread(from, buf.data(), buf.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (int err = WriteAll(to, buf.data(), static_cast<size_t>(n))) return err;
    at += n;
  }
}

void SyncDirectoryOf(const std::string& path) {
  int dir = open(DirName(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

// The kept bytes back into target's own inode; 0 or the errno.
int WriteBack(const std::string& keep, const std::string& target) {
  int from = open(keep.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return errno;
  int to = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  int err = to < 0 ? errno : 0;
  if (!err && ftruncate(to, 0) != 0) err = errno;
  if (!err) err = CopyBytes(from, to);
  if (!err && fsync(to) != 0) err = errno;
  if (to >= 0 && close(to) != 0 && !err && errno != EINTR) err = errno;
  close(from);
  return err;
}

}  // namespace

std::string KeepCopy(int from, const std::string& target) {
  std::string keep = SaveFileTemplate(target);
  // Only the owner may read it: the old file's group bits may stand for an
  // ACL's mask, which is not carried here.
  int fd = mkostemp(keep.data(), O_CLOEXEC);
  if (fd < 0) RaiseError(ErrorNumberOfErrno(errno, keep));
  int err = CopyBytes(from, fd);
  if (!err && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && !err && errno != EINTR) err = errno;
  // Named as the old text only once all of it is on the disk: a copy cut
  // short by a kill is never offered in the document's place.
  std::string old = CompleteSaveFileName(keep, true);
  if (!err && rename(keep.c_str(), old.c_str()) != 0) err = errno;
  if (err) {
    unlink(keep.c_str());
    RaiseError(ErrorNumberOfErrno(err, target));
  }
  SyncDirectoryOf(old);
  return old;
}

bool PutBack(const std::string& keep, const std::string& target) {
  // When the file itself cannot take the old bytes again, the old text
  // under its name matters more than its other links; when even that
  // fails, the copy stays where it is.
  bool back = WriteBack(keep, target) == 0;
  if (back)
    unlink(keep.c_str());
  else
    back = rename(keep.c_str(), target.c_str()) == 0;
  SyncDirectoryOf(target);
  return back;
}

void DropKeptCopy(const std::string& keep) {
  unlink(keep.c_str());
  SyncDirectoryOf(keep);
}

}  // namespace kv::pc
