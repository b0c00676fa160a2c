#include "platform/terminal/terminal_notice.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// Standard output into a pipe for the test's length.
class PipedOutput {
 public:
  PipedOutput() {
    EXPECT_EQ(pipe(fds_), 0);
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    saved_ = dup(STDOUT_FILENO);
    dup2(fds_[1], STDOUT_FILENO);
  }
  ~PipedOutput() {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    close(fds_[0]);
    close(fds_[1]);
  }
  std::string Take() {
    char buf[256];
    ssize_t n = read(fds_[0], buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
  }

 private:
  int fds_[2];
  int saved_;
};

void SleepMs(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_until(until);
}

TEST(NoticeTimer, WritesOnlyWhenTheWorkOutlastsIt) {
  PipedOutput out;
  kv::pc::CatchNoticeTimer();

  // Quick work: settled before the timer, nothing written, ever.
  kv::pc::WriteNoticeLater("quick", 50);
  EXPECT_FALSE(kv::pc::SettleNotice());
  SleepMs(80);
  EXPECT_EQ(out.Take(), "");

  // Slow work: the notice goes out during it, once.
  kv::pc::WriteNoticeLater("slow", 20);
  SleepMs(60);
  EXPECT_EQ(out.Take(), "slow");
  EXPECT_TRUE(kv::pc::SettleNotice());
  EXPECT_FALSE(kv::pc::SettleNotice());

  // A second notice replaces the first, which never goes out.
  kv::pc::WriteNoticeLater("first", 20);
  kv::pc::WriteNoticeLater("second", 20);
  SleepMs(60);
  EXPECT_EQ(out.Take(), "second");
  kv::pc::ReleaseNoticeTimer();
}

volatile sig_atomic_t strays = 0;

// A SIGALRM the timer did not send goes to the handler that was there
// before (the console's: a request to end).
TEST(NoticeTimer, AStrayAlarmGoesToTheFormerHandler) {
  struct sigaction count {
  }, former;
  count.sa_handler = [](int) { strays = strays + 1; };
  sigaction(SIGALRM, &count, &former);
  kv::pc::CatchNoticeTimer();
  raise(SIGALRM);
  EXPECT_EQ(strays, 1);
  kv::pc::ReleaseNoticeTimer();
  sigaction(SIGALRM, &former, nullptr);
}

}  // namespace
