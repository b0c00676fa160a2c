#include "platform/terminal/terminal_write.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal/terminal_signals.h"

namespace kv::pc {

namespace {

constexpr int kEndingWriteMs = 1000;
bool gStalled = false;  // the terminal took nothing for that long

// A request to end interrupts a blocked write; from then on each write goes
// without blocking, the descriptor's flags put back at once (the shell
// shares them).
ssize_t WriteOnce(int fd, const char* p, size_t n) {
  if (!EndRequested()) return write(fd, p, n);
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  ssize_t w = write(fd, p, n);
  int err = errno;
  fcntl(fd, F_SETFL, flags);
  errno = err;
  return w;
}

}  // namespace

void TerminalWrite(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n > 0 && !gStalled) {
    ssize_t w = WriteOnce(fd, p, n);
    if (w < 0 && (errno == EINTR || errno == EAGAIN) && EndRequested()) {
      pollfd out{fd, POLLOUT, 0};
      int ready;
      do ready = poll(&out, 1, kEndingWriteMs);
      while (ready < 0 && errno == EINTR);
      if (ready <= 0) gStalled = true;
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

}  // namespace kv::pc
