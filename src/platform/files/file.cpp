// File channel 1: the whole input file read at open, its bytes handed to
// the loader; output through a new file that replaces
// the target only once every byte is written and synced.
#include "platform/files/file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/files/file_internal.h"
#include "platform/process/errors.h"
#include "platform/process/testhooks.h"

namespace kv::pc {

namespace {

enum class Mode { kClosed, kInput, kOutput };

struct Channel {
  Mode mode = Mode::kClosed;
  // Input: the file's bytes, its length, and whether it was too long to be
  // read.
  std::string data;
  long length = 0;
  bool unread = false;
  // Output: the new file, its name, the name it replaces, unwritten bytes.
  // With keep set the bytes go into the target itself and keep names the
  // copy of its old bytes. fresh: the target did not exist, and what
  // takes its name meanwhile is not replaced.
  int fd = -1;
  std::string temp;
  std::string target;
  std::string buffer;
  std::string keep;
  bool fresh = false;
  // Output to a file held in memory: the bytes written so far.
  bool inMemory = false;
  std::string collected;
};

Channel channel;
int failNextWrite = 0;      // errno the next write fails with (tests), or 0
bool failNextRead = false;  // the next read finds no memory for its bytes
bool killBeforeReplace = false;  // the tests' kill of a save at its end
std::map<std::string, std::string>* memoryFiles = nullptr;

constexpr size_t kFlushBytes = 1 << 16;

[[noreturn]] void RaiseErrno(int err, const std::string& path) {
  RaiseError(ErrorNumberOfErrno(err, path));
}

// A path the operating system cannot take as given.
void CheckName(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos)
    RaiseError(err::kBadFileName);
}

}  // namespace

// So that saving replaces the target and the link stays a link.
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string to(static_cast<size_t>(st.st_size) + 256, '\0');
    ssize_t n = readlink(path.c_str(), to.data(), to.size());
    if (n < 0) RaiseErrno(errno, path);
    to.resize(static_cast<size_t>(n));
    path = to[0] == '/' ? to : DirName(path) + "/" + to;
  }
  RaiseErrno(ELOOP, path);
}

namespace {

mode_t CurrentUmask() {
  mode_t mask = umask(022);
  umask(mask);
  return mask;
}

void Flush() {
  if (channel.inMemory) {
    channel.collected += channel.buffer;
    channel.buffer.clear();
    return;
  }
  int err = WriteAll(channel.fd, channel.buffer.data(), channel.buffer.size());
  channel.buffer.clear();
  if (err) {
    std::string target = channel.target;
    AbandonChannel();
    RaiseErrno(err, target);
  }
}

void CheckReadable() {
  if (channel.mode != Mode::kInput) RaiseError(err::kBadFileNumber);
  if (channel.unread) RaiseError(err::kOutOfMemory);
}

// Channel 1 open for reading on the bytes of a file of length bytes (data
// is empty when the file is too long to be read).
void OpenInputOn(std::string data, long length, long limit) {
  Channel in;
  in.mode = Mode::kInput;
  in.data = std::move(data);
  in.length = length;
  in.unread = length > limit;
  if (in.unread) in.data.clear();
  channel = std::move(in);
}

// Output into target itself, its old bytes kept beside it until the new
// ones are synced: for a file whose other links or attributes a new file
// would not keep.
void OpenInPlace(const std::string& target) {
  int fd = open(target.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) RaiseErrno(errno, target);
  Channel out;
  out.mode = Mode::kOutput;
  out.fd = fd;
  out.target = target;
  try {
    out.keep = KeepCopy(fd, target);
  } catch (...) {
    close(fd);
    throw;
  }
  channel = std::move(out);
  if (ftruncate(fd, 0) != 0) {
    int err = errno;
    AbandonChannel();
    RaiseErrno(err, target);
  }
}

// The complete new file takes the target's name; 0 or the errno. A target
// that did not exist is never replaced: a file another program made there
// since stays, and the save fails (EEXIST) rather than lose it.
int TakeTargetName(const std::string& from, const std::string& to, bool fresh) {
  if (!fresh) return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the exclusive rename: a second name, made only
  // where there is none, and the first goes.
  if (link(from.c_str(), to.c_str()) != 0) {
    const int err = errno;
    if (err != EPERM && err != EOPNOTSUPP) return err;
    // Nor hard links: the plain rename, once the name is seen free.
    if (access(to.c_str(), F_OK) == 0) return EEXIST;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  unlink(from.c_str());
  return 0;
}

}  // namespace

void FailWritesWith(int err) { failNextWrite = err; }

void FailNextReadForMemory() { failNextRead = true; }

void KillSaveBeforeReplace() { killBeforeReplace = true; }

void UseMemoryFiles(std::map<std::string, std::string>* files) {
  memoryFiles = files;
}

const std::map<std::string, std::string>* MemoryFiles() { return memoryFiles; }

int WriteAll(int fd, const char* data, size_t size) {
  if (failNextWrite) {
    int err = failNextWrite;
    failNextWrite = 0;
    return err;
  }
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

void OpenInput(const std::string& path, long limit) {
  if (channel.mode != Mode::kClosed) RaiseError(err::kFileAlreadyOpen);
  CheckName(path);
  if (failNextRead) {
    failNextRead = false;
    RaiseError(err::kOutOfMemory);
  }
  if (memoryFiles) {
    auto it = memoryFiles->find(path);
    if (it == memoryFiles->end()) RaiseError(err::kFileNotFound);
    long size = static_cast<long>(it->second.size());
    OpenInputOn(size <= limit ? it->second : std::string(), size, limit);
    return;
  }
  // Only a regular file is a document: a FIFO, a device or a socket could
  // wait for ever (or act on being opened), so none of them is even opened.
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    RaiseError(err::kPathFileAccess);
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseErrno(errno, path);
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    RaiseErrno(err, path);
  }
  // The name may have been replaced between the two looks.
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    RaiseError(err::kPathFileAccess);
  }
  RememberStamp(path, st);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);

  std::string data;
  long size = static_cast<long>(st.st_size);
  if (size <= limit) {
    // One byte more than the file holds, so that a file that grew is still
    // found too long; the buffer grows only when it did.
    data.resize(static_cast<size_t>(size) + 1);
    size_t got = 0;
    for (;;) {
      if (got == data.size()) {
        if (data.size() > static_cast<size_t>(limit)) break;
        data.resize(std::min(data.size() * 2, static_cast<size_t>(limit) + 1));
      }
      ssize_t n = read(fd, data.data() + got, data.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        int err = errno;
        close(fd);
        RaiseErrno(err, path);
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    data.resize(got);
    if (static_cast<long>(got) > size) size = static_cast<long>(got);
  }
  close(fd);
  OpenInputOn(std::move(data), size, limit);
}

long InputLength() {
  if (channel.mode != Mode::kInput) RaiseError(err::kBadFileNumber);
  return channel.length;
}

std::string_view InputData() {
  if (channel.mode != Mode::kInput) RaiseError(err::kBadFileNumber);
  return channel.data;
}

std::string TakeInputBytes() {
  CheckReadable();
  return std::move(channel.data);
}

void OpenOutput(const std::string& path) {
  if (channel.mode != Mode::kClosed) RaiseError(err::kFileAlreadyOpen);
  CheckName(path);
  if (memoryFiles) {
    Channel out;
    out.mode = Mode::kOutput;
    out.target = path;
    out.inMemory = true;
    channel = std::move(out);
    return;
  }
  std::string target = FollowLinks(path);
  std::string base = BaseName(target);
  if (base.empty()) RaiseError(err::kBadFileName);

  struct stat st;
  bool exists = stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) RaiseErrno(errno, target);
  mode_t mode = (0666 & ~CurrentUmask());
  int old = -1;
  if (exists) {
    // Only a plain file is replaced; a directory or a device never is.
    if (!S_ISREG(st.st_mode)) RaiseError(err::kPathFileAccess);
    // The old file must be writable: a read-only file in a writable
    // directory is refused as the original refused it.
    old = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (old < 0) RaiseErrno(errno, target);
    mode = st.st_mode & 07777;
    // A new file would leave the other names with the old text.
    if (st.st_nlink > 1) {
      close(old);
      OpenInPlace(target);
      return;
    }
  }

  // Named so that what a killed save leaves can be told: whose it is, and
  // that it is not complete yet.
  std::string temp = SaveFileTemplate(target);
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    if (old >= 0) close(old);
    RaiseErrno(err, temp);
  }
  int err = 0;
  // An owner or group the new file cannot be given (another user's file,
  // a group the user is not in) keeps the old file, written into itself.
  bool carried = !exists || GiveOwner(fd, st);
  // After the owner, whose change clears the set-id bits.
  if (carried && fchmod(fd, mode) != 0) err = errno;
  // After the owner and mode, which would change an ACL's mask.
  if (carried && !err && exists) carried = CopyAttributes(old, fd);
  if (old >= 0) close(old);
  if (err || !carried) {
    close(fd);
    unlink(temp.c_str());
    if (err) RaiseErrno(err, target);
    OpenInPlace(target);
    return;
  }
  Channel out;
  out.mode = Mode::kOutput;
  out.fd = fd;
  out.temp = std::move(temp);
  out.target = std::move(target);
  out.fresh = !exists;
  channel = std::move(out);
}

void WriteLine(std::string_view text) {
  if (channel.mode != Mode::kOutput) RaiseError(err::kBadFileNumber);
  channel.buffer.append(text).append("\r\n");
  if (channel.buffer.size() >= kFlushBytes) Flush();
}

void WriteBytes(std::string_view bytes) {
  if (channel.mode != Mode::kOutput) RaiseError(err::kBadFileNumber);
  if (!channel.inMemory && bytes.size() >= kFlushBytes) {
    // A large piece goes out in one write, without a copy, after what
    // was gathered before it.
    if (!channel.buffer.empty()) Flush();
    int err = WriteAll(channel.fd, bytes.data(), bytes.size());
    if (err) {
      std::string target = channel.target;
      AbandonChannel();
      RaiseErrno(err, target);
    }
    return;
  }
  channel.buffer.append(bytes);
  if (channel.buffer.size() >= kFlushBytes) Flush();
}

bool ChannelOpen() { return channel.mode != Mode::kClosed; }

void CloseChannel() {
  if (channel.mode == Mode::kInput) {
    channel = Channel();
    return;
  }
  if (channel.mode != Mode::kOutput) return;
  Flush();
  if (channel.inMemory) {
    (*memoryFiles)[channel.target] = std::move(channel.collected);
    channel = Channel();
    return;
  }
  std::string target = channel.target;
  int err = 0;
  if (fsync(channel.fd) != 0) err = errno;
  int fd = channel.fd;
  channel.fd = -1;
  if (close(fd) != 0 && !err && errno != EINTR) err = errno;
  if (!err && channel.keep.empty()) {
    // Marked complete first: a kill before the rename leaves a file that
    // can be offered back, where a file never marked can only be removed.
    std::string done = CompleteSaveFileName(channel.temp, false);
    if (rename(channel.temp.c_str(), done.c_str()) != 0)
      err = errno;
    else
      channel.temp = std::move(done);
    if (!err && killBeforeReplace) raise(SIGKILL);
    if (!err) err = TakeTargetName(channel.temp, target, channel.fresh);
  }
  if (err) {
    AbandonChannel();
    RaiseErrno(err, target);
  }
  if (!channel.keep.empty()) {
    DropKeptCopy(channel.keep);
    channel = Channel();
    return;
  }
  // The rename itself reaches the disk with the directory; a file system
  // that cannot sync a directory has still replaced the file.
  int dir = open(DirName(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  channel = Channel();
}

void AbandonChannel() {
  if (channel.mode == Mode::kOutput && !channel.inMemory) {
    if (channel.fd >= 0) close(channel.fd);
    if (!channel.keep.empty())
      PutBack(channel.keep, channel.target);
    else
      unlink(channel.temp.c_str());
  }
  channel = Channel();
}

}  // namespace kv::pc
