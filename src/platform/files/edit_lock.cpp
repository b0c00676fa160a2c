// The lock beside a document being edited (`.#NAME`, a symbolic link whose
// target names its owner, the form other editors use too), and the swap
// files vim and nano keep beside theirs (`.NAME.swp`), read only.
#include "platform/files/edit_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "platform/files/file_internal.h"
#include "platform/terminal/terminal_signals.h"

namespace kv::pc {

namespace {

// What a swap file's first block holds that is read here.
constexpr size_t kPidAt = 24, kUserAt = 28, kHostAt = 68, kNameAt = 108;
constexpr size_t kUserSize = 40, kHostSize = 40;
// A host name cut to fit its field still names this host.
constexpr size_t kShortestCutHost = 31;
// Boot times told by different programs differ by a second or two.
constexpr long long kBootSlack = 5;

const std::string& HostName() {
  static const std::string host = [] {
    char buf[HOST_NAME_MAX + 1] = {};
    if (gethostname(buf, sizeof buf - 1) != 0) return std::string();
    return std::string(buf);
  }();
  return host;
}

bool Digits(std::string_view s) {
  if (s.empty() || s.size() > 18) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The NUL-ended text at bytes[at], at most size bytes.
std::string Field(std::string_view bytes, size_t at, size_t size) {
  std::string_view f = bytes.substr(at, size);
  return std::string(f.substr(0, f.find('\0')));
}

bool ThisHost(const std::string& host) {
  const std::string& here = HostName();
  if (host.empty() || here.empty()) return false;
  return host == here ||
         (host.size() >= kShortestCutHost && here.starts_with(host));
}

// The owner is a live process of this host other than this one, and was
// running when its file was made (a pid used again later is not it).
bool AliveHere(const LockOwner& o, long long made) {
  if (o.pid <= 0 || o.pid > INT_MAX || !ThisHost(o.host)) return false;
  if (o.boot >= 0 && BootTime() >= 0 && llabs(o.boot - BootTime()) > kBootSlack)
    return false;
  if (o.pid == getpid()) return false;
  if (kill(static_cast<pid_t>(o.pid), 0) != 0 && errno != EPERM) return false;
  const long long started = ProcessStartTime(o.pid);
  return started < 0 || made < 0 || started <= made + 2;
}

// The owner surely edits no more: a process of this host that has ended
// (or of an earlier boot), or this very process. Of another host nothing
// can be told.
bool Gone(const LockOwner& o, long long made) {
  return ThisHost(o.host) && !AliveHere(o, made);
}

// When the file at path (a link itself, not followed) was made: its birth
// where the file system tells it, else its last change.
long long MadeAt(const std::string& path) {
  struct statx sx;
  if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW,
            STATX_BTIME | STATX_MTIME, &sx) != 0)
    return -1;
  if (sx.stx_mask & STATX_BTIME) return sx.stx_btime.tv_sec;
  return sx.stx_mtime.tv_sec;
}

std::string LocalTime(long long seconds) {
  const time_t when = static_cast<time_t>(seconds);
  struct tm local;
  char text[32];
  if (seconds < 0 || !localtime_r(&when, &local) ||
      strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0)
    return "?";
  return text;
}

// Up to max bytes of a plain file, never through a link; empty when it
// is none.
std::string ReadPlain(const std::string& path, size_t max) {
  int fd = open(path.c_str(),
                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::string();
  struct stat st;
  std::string bytes;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // The room its size tells (and a byte to see it grew), not the most
    // it may take: the buffer's pages are the program's memory.
    const size_t told = static_cast<size_t>(std::max<off_t>(st.st_size, 0));
    bytes.resize(std::min(max, std::max<size_t>(told + 1, 4096)));
    size_t got = 0;
    for (;;) {
      if (got == bytes.size()) {
        if (got >= max) break;
        bytes.resize(std::min(max, got * 2));
      }
      ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
  }
  close(fd);
  return bytes;
}

// The user's name from /etc/passwd (the executable is linked statically,
// without the name services), else from the environment, else the uid.
std::string UserName() {
  const std::string uid = std::to_string(geteuid());
  std::string passwd = ReadPlain("/etc/passwd", 1 << 20);
  for (size_t at = 0; at < passwd.size();) {
    size_t end = passwd.find('\n', at);
    if (end == std::string::npos) end = passwd.size();
    const std::string_view line(passwd.data() + at, end - at);
    at = end + 1;
    const size_t a = line.find(':');
    const size_t b = a == std::string_view::npos ? a : line.find(':', a + 1);
    const size_t c = b == std::string_view::npos ? b : line.find(':', b + 1);
    if (c != std::string_view::npos && a > 0 &&
        line.substr(b + 1, c - b - 1) == uid)
      return std::string(line.substr(0, a));
  }
  const char* name = std::getenv("LOGNAME");
  if (name == nullptr || *name == '\0') name = std::getenv("USER");
  return name && *name ? name : uid;
}

// The text of the lock at path: a symbolic link's target, or a plain
// file's bytes; empty when there is neither.
std::string LockTextAt(const std::string& path, bool& isLink) {
  struct stat st;
  isLink = false;
  if (lstat(path.c_str(), &st) != 0) return std::string();
  if (S_ISREG(st.st_mode)) return ReadPlain(path, 1024);
  if (!S_ISLNK(st.st_mode)) return std::string();
  std::string to(1024, '\0');
  ssize_t n = readlink(path.c_str(), to.data(), to.size());
  if (n <= 0) return std::string();
  to.resize(static_cast<size_t>(n));
  isLink = true;
  return to;
}

bool FolderWritable(const std::string& dir) {
  return faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::string LockPathOf(const std::string& file) {
  return DirName(file) + "/.#" + BaseName(file);
}

std::optional<OtherEditor> Other(const LockOwner& o, long long made) {
  if (!AliveHere(o, made)) return std::nullopt;
  OtherEditor e;
  e.user = o.user.empty() ? "?" : o.user;
  e.pid = o.pid;
  e.since = LocalTime(made);
  return e;
}

// What stands beside one name of the document.
std::optional<OtherEditor> OtherBeside(const std::string& file) {
  const std::string dir = DirName(file);
  if (!FolderWritable(dir)) return std::nullopt;
  LockOwner o;
  bool isLink;
  const std::string lock = LockPathOf(file);
  if (ReadLockText(LockTextAt(lock, isLink), o))
    if (auto e = Other(o, MadeAt(lock))) return e;
  const std::string swap = dir + "/." + BaseName(file) + ".swp";
  if (ReadSwapBytes(ReadPlain(swap, 1024), o))
    if (auto e = Other(o, MadeAt(swap))) return e;
  return std::nullopt;
}

}  // namespace

bool ReadLockText(std::string_view text, LockOwner& owner) {
  owner = LockOwner();
  const size_t at = text.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  const size_t colon = text.find(':', at);
  std::string_view hostPid = text.substr(
      at + 1, colon == std::string_view::npos ? colon : colon - at - 1);
  const size_t dot = hostPid.rfind('.');
  if (dot == std::string_view::npos || dot == 0 ||
      !Digits(hostPid.substr(dot + 1)))
    return false;
  if (colon != std::string_view::npos) {
    std::string_view boot = text.substr(colon + 1);
    if (!Digits(boot)) return false;
    owner.boot = std::stoll(std::string(boot));
  }
  owner.user = std::string(text.substr(0, at));
  owner.host = std::string(hostPid.substr(0, dot));
  owner.pid = std::stol(std::string(hostPid.substr(dot + 1)));
  return true;
}

bool ReadSwapBytes(std::string_view bytes, LockOwner& owner) {
  owner = LockOwner();
  if (bytes.size() < kNameAt ||
      !(bytes.starts_with("b0VIM ") || bytes.starts_with("b0nano")))
    return false;
  // The two names end inside their fields.
  if (bytes[kHostAt - 1] != '\0' || bytes[kNameAt - 1] != '\0') return false;
  const auto b = [&](size_t i) {
    return static_cast<unsigned long>(static_cast<unsigned char>(bytes[i]));
  };
  owner.pid = static_cast<long>(b(kPidAt) | b(kPidAt + 1) << 8 |
                                b(kPidAt + 2) << 16 | b(kPidAt + 3) << 24);
  owner.user = Field(bytes, kUserAt, kUserSize);
  owner.host = Field(bytes, kHostAt, kHostSize);
  return true;
}

std::optional<OtherEditor> OtherEditorOf(const std::string& path) {
  std::string target = path;
  try {
    target = FollowLinks(path);
  } catch (...) {
  }
  if (auto e = OtherBeside(target)) return e;
  if (target != path) return OtherBeside(path);
  return std::nullopt;
}

std::string OwnLockText() {
  std::string text =
      UserName() + "@" + HostName() + "." + std::to_string(getpid());
  if (BootTime() >= 0) text += ":" + std::to_string(BootTime());
  return text;
}

bool EditLock::Take(const std::string& path) {
  Release();
  std::string target;
  try {
    target = FollowLinks(path);
  } catch (...) {
    return false;
  }
  if (!FolderWritable(DirName(target))) return false;
  const std::string lock = LockPathOf(target);
  const std::string text = OwnLockText();
  for (int tries = 0; tries < 2; ++tries) {
    if (symlink(text.c_str(), lock.c_str()) == 0) {
      path_ = lock;
      text_ = text;
      SetCrashLock(path_, text_);
      return true;
    }
    if (errno != EEXIST) return false;
    // Only a lock, a link, of a process that is gone gives way.
    bool isLink;
    LockOwner o;
    if (!ReadLockText(LockTextAt(lock, isLink), o) || !isLink ||
        !Gone(o, MadeAt(lock)))
      return false;
    if (unlink(lock.c_str()) != 0) return false;
  }
  return false;
}

void EditLock::Release() {
  if (path_.empty()) return;
  SetCrashLock("", "");
  char to[1024];
  const ssize_t n = readlink(path_.c_str(), to, sizeof to);
  // Gone or replaced meanwhile: not ours to remove any more.
  if (n == static_cast<ssize_t>(text_.size()) &&
      text_.compare(0, text_.size(), to, n) == 0)
    unlink(path_.c_str());
  path_.clear();
  text_.clear();
}

}  // namespace kv::pc
