#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kv::pc {

namespace {

// Everything a handler touches is plain static storage.
termios gModes[2];
volatile sig_atomic_t gSaved[2] = {0, 0};
char gReset[512];
volatile sig_atomic_t gResetLength = 0;
int gPipe[2] = {-1, -1};
char gLockPath[4096];
char gLockText[1024];
size_t gLockTextLength = 0;
volatile sig_atomic_t gLockSet = 0;
// The process group of a check that runs, killed on a crash; 0: none.
volatile sig_atomic_t gCheckGroup = 0;

// A resize, stop and continue; then every signal whose default would end the
// program without its terminal put back or its edit kept: each of those is a
// request to end, handled as SIGTERM is.
constexpr int kQueued[] = {
    SIGWINCH,  SIGTSTP, SIGCONT, SIGTERM, SIGHUP,  SIGINT,    SIGQUIT,
    SIGUSR1,   SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGVTALRM, SIGPROF,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr int kCrash[] = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL,
                          SIGABRT, SIGTRAP, SIGSYS};
// Real-time signals end the program by default too (up to 32 of them).
constexpr int kRealTime = 32;
struct sigaction gFormer[sizeof kQueued / sizeof *kQueued +
                         sizeof kCrash / sizeof *kCrash + kRealTime + 1];
int gRealTimeFirst = 0, gRealTimeLast = -1;
bool gCaught = false;

// Room to run the crash handler when the stack itself overflowed.
alignas(16) char gAltStack[1 << 16];

volatile sig_atomic_t gEnding = 0;

void OnQueued(int sig) {
  int saved = errno;
  if (sig != SIGWINCH && sig != SIGTSTP && sig != SIGCONT && !gEnding)
    gEnding = sig;
  char b = static_cast<char>(sig);
  if (gPipe[1] >= 0) (void)!write(gPipe[1], &b, 1);
  errno = saved;
}

// The document's lock goes with the program: readlink and unlink are
// async-signal-safe.
void RemoveCrashLock() {
  if (!gLockSet) return;
  gLockSet = 0;
  char to[sizeof gLockText];
  const ssize_t n = readlink(gLockPath, to, sizeof to);
  if (n == static_cast<ssize_t>(gLockTextLength) &&
      std::memcmp(to, gLockText, gLockTextLength) == 0)
    unlink(gLockPath);
}

// Async-signal-safe: write, tcsetattr, readlink, unlink, kill, signal and
// raise only.
void OnCrash(int sig) {
  RemoveCrashLock();
  // A check runs in a session of its own: nothing else would end it.
  if (gCheckGroup > 0) kill(-static_cast<pid_t>(gCheckGroup), SIGKILL);
  if (gResetLength > 0) {
    SignalSafeWrite(STDOUT_FILENO, gReset, static_cast<size_t>(gResetLength));
    gResetLength = 0;
  }
  RestoreTerminalModes();
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

void SaveTerminalModes() {
  for (int fd = 0; fd < 2; ++fd) gSaved[fd] = tcgetattr(fd, &gModes[fd]) == 0;
}

void RestoreTerminalModes() {
  for (int fd = 0; fd < 2; ++fd)
    if (gSaved[fd])
      while (tcsetattr(fd, TCSANOW, &gModes[fd]) != 0 && errno == EINTR) {
      }
}

bool EndRequested() { return gEnding != 0; }

int EndSignal() { return gEnding; }

void SetCrashReset(const std::string& bytes) {
  gResetLength = 0;
  size_t n = std::min(bytes.size(), sizeof gReset);
  std::memcpy(gReset, bytes.data(), n);
  gResetLength = static_cast<sig_atomic_t>(n);
}

void SetCrashCheckGroup(int pid) { gCheckGroup = pid; }

void SetCrashLock(const std::string& path, const std::string& text) {
  gLockSet = 0;
  if (path.empty() || path.size() >= sizeof gLockPath ||
      text.size() >= sizeof gLockText)
    return;
  std::memcpy(gLockPath, path.c_str(), path.size() + 1);
  std::memcpy(gLockText, text.data(), text.size());
  gLockTextLength = text.size();
  gLockSet = 1;
}

void CatchSignals() {
  if (gCaught) return;
  gCaught = true;
  if (gPipe[0] < 0 && pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    gPipe[0] = gPipe[1] = -1;
  stack_t stack{};
  stack.ss_sp = gAltStack;
  stack.ss_size = sizeof gAltStack;
  sigaltstack(&stack, nullptr);
  gRealTimeFirst = SIGRTMIN;
  gRealTimeLast = std::min(SIGRTMAX, SIGRTMIN + kRealTime);
  size_t k = 0;
  struct sigaction queued {};
  queued.sa_handler = OnQueued;
  sigemptyset(&queued.sa_mask);
  queued.sa_flags = SA_RESTART;
  // A request to end interrupts a blocked write to the terminal instead of
  // letting it go on: see EndRequested.
  struct sigaction ending = queued;
  ending.sa_flags = 0;
  // A signal the program was started with ignored stays ignored (no job
  // control, a parent that wants no SIGPIPE), except the three requests to
  // end that were always caught.
  auto install = [&](int sig, const struct sigaction& act) {
    struct sigaction& former = gFormer[k++];
    sigaction(sig, nullptr, &former);
    bool always = sig == SIGTERM || sig == SIGHUP || sig == SIGINT;
    if (always || former.sa_handler != SIG_IGN) sigaction(sig, &act, nullptr);
  };
  for (int sig : kQueued) {
    bool restart = sig == SIGWINCH || sig == SIGTSTP || sig == SIGCONT;
    install(sig, restart ? queued : ending);
  }
  for (int sig = gRealTimeFirst; sig <= gRealTimeLast; ++sig)
    install(sig, ending);
  struct sigaction crash {};
  crash.sa_handler = OnCrash;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
  for (int sig : kCrash) sigaction(sig, &crash, &gFormer[k++]);
}

void ReleaseSignals() {
  if (!gCaught) return;
  gCaught = false;
  size_t k = 0;
  for (int sig : kQueued) sigaction(sig, &gFormer[k++], nullptr);
  for (int sig = gRealTimeFirst; sig <= gRealTimeLast; ++sig)
    sigaction(sig, &gFormer[k++], nullptr);
  for (int sig : kCrash) sigaction(sig, &gFormer[k++], nullptr);
}

void IgnoreFileSizeLimit() {
  // Past `ulimit -f` a write then fails with EFBIG, which a save reports,
  // instead of the signal ending the program in the middle of it.
  signal(SIGXFSZ, SIG_IGN);
}

void StopAsAsked() {
  // The default action stops the process (or, in an orphaned process group,
  // does nothing); once continued, our handler is put back.
  struct sigaction dfl {};
  struct sigaction former {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &former);
  sigset_t tstp, was;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, &was);
  raise(SIGTSTP);
  sigprocmask(SIG_SETMASK, &was, nullptr);
  sigaction(SIGTSTP, &former, nullptr);
}

int SignalPipe() { return gPipe[0]; }

int TakeSignals(SignalsTaken& taken) {
  int request = 0;
  char buf[64];
  for (;;) {
    ssize_t n = gPipe[0] < 0 ? -1 : read(gPipe[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == SIGWINCH)
        taken.resized = true;
      else if (buf[i] == SIGTSTP)
        taken.stop = true;
      else if (buf[i] == SIGCONT)
        taken.continued = true;
      else if (request == 0)
        request = buf[i];
    }
  }
  return request;
}

void SignalSafeWrite(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

}  // namespace kv::pc
