#include "platform/terminal/terminal_notice.h"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal/terminal_signals.h"

namespace kv::pc {

namespace {

// The handler reads only these.
std::string gBytes;
const char* volatile gData = nullptr;
volatile size_t gSize = 0;
volatile sig_atomic_t gArmed = 0;
volatile sig_atomic_t gWritten = 0;
struct sigaction gFormer;
bool gCaught = false;

void OnTimer(int sig) {
  if (!gArmed) {
    // Not the timer's: what handled the signal before takes it.
    if (gFormer.sa_handler == SIG_IGN) return;
    if (gFormer.sa_handler == SIG_DFL || (gFormer.sa_flags & SA_SIGINFO)) {
      if (gFormer.sa_flags & SA_SIGINFO) {
        gFormer.sa_sigaction(sig, nullptr, nullptr);
        return;
      }
      signal(sig, SIG_DFL);
      raise(sig);
      return;
    }
    gFormer.sa_handler(sig);
    return;
  }
  gArmed = 0;
  int saved = errno;
  SignalSafeWrite(STDOUT_FILENO, gData, gSize);
  gWritten = 1;
  errno = saved;
}

void SetTimer(int ms) {
  itimerval t{};
  t.it_value.tv_sec = ms / 1000;
  t.it_value.tv_usec = (ms % 1000) * 1000;
  setitimer(ITIMER_REAL, &t, nullptr);
}

}  // namespace

void CatchNoticeTimer() {
  if (gCaught) return;
  struct sigaction sa {};
  sa.sa_handler = OnTimer;
  sigemptyset(&sa.sa_mask);
  // Reads and writes of the work go on across the notice.
  sa.sa_flags = SA_RESTART;
  sigaction(SIGALRM, &sa, &gFormer);
  gCaught = true;
}

void ReleaseNoticeTimer() {
  if (!gCaught) return;
  SettleNotice();
  sigaction(SIGALRM, &gFormer, nullptr);
  gCaught = false;
}

void WriteNoticeLater(std::string bytes, int ms) {
  SettleNotice();
  if (!gCaught) return;
  gBytes = std::move(bytes);
  gData = gBytes.data();
  gSize = gBytes.size();
  gWritten = 0;
  gArmed = 1;
  SetTimer(ms);
}

bool SettleNotice() {
  if (!gArmed && !gWritten) return false;
  // With the signal held, the handler either has run or never will.
  sigset_t alarm, former;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  sigprocmask(SIG_BLOCK, &alarm, &former);
  SetTimer(0);
  gArmed = 0;
  bool written = gWritten;
  gWritten = 0;
  sigprocmask(SIG_SETMASK, &former, nullptr);
  return written;
}

}  // namespace kv::pc
