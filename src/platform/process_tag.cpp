// Telling the process that wrote a save's files: its pid, when it started
// and which boot it ran in, all read from /proc.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/file_internal.h"

namespace kv::pc {

namespace {

// The first bytes of a file in /proc; empty when it cannot be read. errno
// tells why.
std::string ReadProc(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string();
  char buf[1024];
  ssize_t n;
  do {
    n = read(fd, buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  int err = errno;
  close(fd);
  errno = err;
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// The first 8 hex digits of this boot's id, empty when unknown.
const std::string& BootTag() {
  static const std::string tag = [] {
    std::string id = ReadProc("/proc/sys/kernel/random/boot_id");
    return id.size() >= 8 ? id.substr(0, 8) : std::string();
  }();
  return tag;
}

// When process pid started, in clock ticks after boot (the 22nd field of
// its stat, counted after the name in parentheses, which may hold spaces);
// empty when there is no such process or it cannot be read.
std::string StartOf(const std::string& pid, bool& gone) {
  std::string stat = ReadProc("/proc/" + pid + "/stat");
  gone = stat.empty() && errno == ENOENT;
  size_t at = stat.rfind(')');
  if (at == std::string::npos) return std::string();
  // After ") " come the state (field 3) and the fields up to the start.
  at += 2;
  for (int field = 3; field < 22 && at < stat.size(); ++field) {
    at = stat.find(' ', at);
    if (at == std::string::npos) return std::string();
    ++at;
  }
  size_t end = stat.find(' ', at);
  return stat.substr(at, end == std::string::npos ? end : end - at);
}

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsHex(std::string_view s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The "btime" line of /proc/stat, which may lie past the first kilobyte.
long long ReadBootTime() {
  int fd = open("/proc/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || text.size() > (1 << 20)) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  size_t at = text.find("\nbtime ");
  if (at == std::string::npos) return -1;
  at += 7;
  size_t end = text.find('\n', at);
  std::string digits =
      text.substr(at, end == std::string::npos ? end : end - at);
  return IsDigits(digits) ? std::stoll(digits) : -1;
}

}  // namespace

long long BootTime() {
  static const long long boot = ReadBootTime();
  return boot;
}

long long ProcessStartTime(long pid) {
  bool gone = false;
  const std::string ticks = StartOf(std::to_string(pid), gone);
  const long perSecond = sysconf(_SC_CLK_TCK);
  if (!IsDigits(ticks) || ticks.size() > 18 || perSecond <= 0 || BootTime() < 0)
    return -1;
  return BootTime() + std::stoll(ticks) / perSecond;
}

std::string ProcessTag() {
  // Asked again after a fork: the pid is the child's.
  std::string pid = std::to_string(getpid());
  bool gone = false;
  std::string start = StartOf("self", gone);
  const std::string& boot = BootTag();
  return pid + "-" + (IsDigits(start) ? start : "0") + "-" +
         (boot.size() == 8 && IsHex(boot) ? boot : "00000000");
}

size_t TagLength(std::string_view text) {
  size_t a = text.find('-');
  if (a == std::string_view::npos || !IsDigits(text.substr(0, a))) return 0;
  size_t b = text.find('-', a + 1);
  if (b == std::string_view::npos || !IsDigits(text.substr(a + 1, b - a - 1)))
    return 0;
  if (text.size() < b + 9 || !IsHex(text.substr(b + 1, 8))) return 0;
  return b + 9;
}

bool ProcessEnded(std::string_view tag) {
  size_t length = TagLength(tag);
  if (length == 0 || length != tag.size()) return false;
  size_t a = tag.find('-'), b = tag.find('-', a + 1);
  const std::string& boot = BootTag();
  // Without /proc nothing can be told.
  if (boot.size() != 8) return false;
  if (tag.substr(b + 1) != boot) return true;
  bool gone = false;
  std::string start = StartOf(std::string(tag.substr(0, a)), gone);
  if (gone) return true;
  return !start.empty() && start != tag.substr(a + 1, b - a - 1);
}

}  // namespace kv::pc
