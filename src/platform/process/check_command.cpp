// Running a save's check command: spawned in a session of its own with
// /dev/null for input, its output read through a pipe without blocking, the
// time limit kept, and the program's request to end obeyed at once.
#include "platform/process/check_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/process/errors.h"
#include "platform/process/testhooks.h"
#include "platform/terminal/terminal_signals.h"

extern char** environ;

namespace kv::pc {

namespace {

long gLimitMs = kCheckSeconds * 1000L;
// What a line-less flood may keep at most.
constexpr size_t kMostBytes = 64 * 1024;
// How long output is still read for after the command ended: a process it
// left running may hold the pipe open.
constexpr long kAfterEndMs = 200;

long NowMs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

std::string Words(int err) {
  std::string text = std::strerror(err);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] += 'a' - 'A';
  return text;
}

// The output kept so far, and whether its lines are all there.
struct Output {
  std::string text;
  int lines = 0;
  bool full = false;
  void Add(const char* p, size_t n) {
    for (size_t i = 0; i < n && !full; ++i) {
      text += p[i];
      if (p[i] == '\n' && ++lines == kCheckLines) full = true;
      if (text.size() >= kMostBytes) full = true;
    }
  }
};

// Reads what the pipe holds now; eof once the writers are all gone.
void Drain(int fd, Output& out, bool& eof) {
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      out.Add(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) eof = true;
    return;
  }
}

// The command and whatever it started, gone; its status.
int EndGroup(pid_t pid) {
  kill(-pid, SIGKILL);
  // Before it is reaped: its number may then be another's.
  SetCrashCheckGroup(0);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// SIGCHLD at its default while a check runs: a program started with it
// ignored would have its children reaped unseen.
class ChildSignalDefault {
 public:
  ChildSignalDefault() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGCHLD, &dfl, &former_);
  }
  ~ChildSignalDefault() { sigaction(SIGCHLD, &former_, nullptr); }
  ChildSignalDefault(const ChildSignalDefault&) = delete;
  ChildSignalDefault& operator=(const ChildSignalDefault&) = delete;

 private:
  struct sigaction former_ {};
};

// Spawns the command with its output into out (the write end); the pid, or
// -1 with errno's number in err.
pid_t Spawn(const std::vector<std::string>& words, const std::string& file,
            int out, int& err) {
  std::vector<char*> argv;
  for (const std::string& w : words)
    argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(const_cast<char*>(file.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
                                   O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDERR_FILENO);
  // Nothing of the editor's reaches it: not the terminal, not a file.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                      POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  err = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return err == 0 ? pid : -1;
}

}  // namespace

void SetCheckTimeLimit(long ms) {
  gLimitMs = ms > 0 ? ms : kCheckSeconds * 1000L;
}

std::vector<std::string> CommandWords(std::string_view command) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < command.size()) {
    const size_t start = command.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    const size_t end =
        std::min(command.find_first_of(" \t", start), command.size());
    words.emplace_back(command.substr(start, end - start));
    at = end;
  }
  return words;
}

CheckRun RunCheck(const std::vector<std::string>& words,
                  const std::string& file) {
  CheckRun run;
  if (words.empty()) {
    run.reason = "no command";
    return run;
  }
  const ChildSignalDefault children;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    run.reason = Words(errno);
    return run;
  }
  int err = 0;
  const pid_t pid = Spawn(words, file, fds[1], err);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    run.reason = Words(err);
    return run;
  }
  SetCrashCheckGroup(pid);
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  Output out;
  bool eof = false, ended = false, late = false;
  const long start = NowMs();
  long endedAt = 0;
  for (;;) {
    if (EndRequested()) {
      // The emergency copy is written next: it does not wait for a check.
      EndGroup(pid);
      close(fds[0]);
      throw TerminateRequest{EndSignal()};
    }
    if (!ended) {
      siginfo_t info{};
      // WNOWAIT: while the command is not reaped its pid stays its group's.
      if (waitid(P_PID, static_cast<id_t>(pid), &info,
                 WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == pid) {
        ended = true;
        endedAt = NowMs();
      }
    }
    const long now = NowMs();
    if (ended && (eof || now - endedAt >= kAfterEndMs)) break;
    if (!ended && now - start >= gLimitMs) {
      late = true;
      break;
    }
    // A signal (the progress notice's timer, a resize) only wakes the wait.
    pollfd p{fds[0], POLLIN, 0};
    const long wait = std::min(ended || eof ? 20L : 100L,
                               std::max(1L, gLimitMs - (now - start)));
    if (poll(&p, eof ? 0 : 1, static_cast<int>(wait)) > 0)
      Drain(fds[0], out, eof);
  }
  const int status = EndGroup(pid);
  if (!eof) Drain(fds[0], out, eof);
  close(fds[0]);
  run.output = std::move(out.text);
  if (late) {
    run.ending = CheckRun::Ending::kTimedOut;
  } else if (WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
    run.ending =
        run.status == 0 ? CheckRun::Ending::kPassed : CheckRun::Ending::kFailed;
  } else {
    run.status = -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.ending = CheckRun::Ending::kFailed;
  }
  return run;
}

}  // namespace kv::pc
