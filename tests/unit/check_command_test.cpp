// The check command's process: its words, its file as the last argument,
// its output, how it ended, its time limit and its process group, and the
// file it reads; and which control files may name one.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process/check_command.h"
#include "platform/process/testhooks.h"
#include "platform/rescue/emergency.h"
#include "temp_folder.h"

namespace {

using kv::pc::CheckRun;
using kvtest::Get;
using kvtest::Put;

// Gone, or only a zombie its new parent has not reaped yet.
bool Ended(pid_t pid) {
  const std::string stat = Get("/proc/" + std::to_string(pid) + "/stat");
  const size_t paren = stat.rfind(')');
  return paren == std::string::npos || stat.substr(paren + 2, 1) == "Z";
}

class CheckCommand : public ::testing::Test {
 protected:
  ~CheckCommand() override { kv::pc::SetCheckTimeLimit(0); }
  // An executable shell script in the test's folder; its path.
  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = tmp.Path(name);
    Put(path, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
    return path;
  }
  CheckRun Run(const std::string& body, const std::string& file = "f.cfg") {
    return kv::pc::RunCheck({Script("check.sh", body), "-q"}, tmp.Path(file));
  }
  kvtest::TempFolder tmp;
};

TEST(CommandWords, SplitAtBlanksWithoutAShell) {
  struct Case {
    const char* command;
    std::vector<std::string> words;
  } cases[] = {
      {"check", {"check"}},
      {"  /usr/bin/check -q\t--strict  ", {"/usr/bin/check", "-q", "--strict"}},
      // Nothing a shell would do: no quoting, no variables, no pipes.
      {"sh -c 'echo $HOME | cat'", {"sh", "-c", "'echo", "$HOME", "|", "cat'"}},
      {" \t ", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kv::pc::CommandWords(c.command), c.words) << c.command;
}

TEST_F(CheckCommand, HowItEndedAndWhatItSaid) {
  struct Case {
    const char* what;
    std::string body;
    CheckRun::Ending ending;
    int status;
    std::string output;
  } cases[] = {
      // The file is the last argument, after the command's own words.
      {"passes", "echo \"$#:$1:$2\"", CheckRun::Ending::kPassed, 0,
       "2:-q:" + tmp.Path("f.cfg") + "\n"},
      // Standard output and error in one stream, in the order written.
      {"fails", "echo out1; echo err1 >&2; echo out2; exit 3",
       CheckRun::Ending::kFailed, 3, "out1\nerr1\nout2\n"},
      {"killed by a signal", "kill -TERM $$", CheckRun::Ending::kFailed, -1,
       ""},
      // Standard input is /dev/null: a check that reads it is not stuck.
      {"reads its input", "cat; echo read", CheckRun::Ending::kPassed, 0,
       "read\n"},
  };
  for (const auto& c : cases) {
    const CheckRun run = Run(c.body);
    EXPECT_EQ(run.ending, c.ending) << c.what;
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.output, c.output) << c.what;
  }
  EXPECT_EQ(Run("kill -TERM $$").signal, SIGTERM);
  // No zombie is left behind.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(CheckCommand, ACommandThatCannotRunSaysWhy) {
  const CheckRun missing =
      kv::pc::RunCheck({"kvedit-no-such-check", "-x"}, tmp.Path("f.cfg"));
  EXPECT_EQ(missing.ending, CheckRun::Ending::kNotRun);
  EXPECT_EQ(missing.reason, "no such file or directory");
  Put(tmp.Path("plain"), "echo hi\n");
  const CheckRun plain = kv::pc::RunCheck({tmp.Path("plain")}, "f.cfg");
  EXPECT_EQ(plain.ending, CheckRun::Ending::kNotRun);
  EXPECT_EQ(plain.reason, "permission denied");
}

TEST_F(CheckCommand, OnlyTheFirstLinesAreKept) {
  const CheckRun run =
      Run("i=0; while [ $i -lt 5000 ]; do echo \"line $i\"; "
          "i=$((i+1)); done; exit 1");
  EXPECT_EQ(run.ending, CheckRun::Ending::kFailed);  // it was read to its end
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'),
            kv::pc::kCheckLines);
  EXPECT_TRUE(run.output.starts_with("line 0\n"));
}

TEST_F(CheckCommand, PastTheTimeLimitItsWholeGroupIsKilled) {
  kv::pc::SetCheckTimeLimit(300);
  const std::string pids = tmp.Path("pids");
  const auto start = std::chrono::steady_clock::now();
  // A child of its own, in the background, and then it hangs.
  const CheckRun run =
      Run("sleep 30 & echo $! > " + pids + "; echo started; sleep 30");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.ending, CheckRun::Ending::kTimedOut);
  EXPECT_EQ(run.output, "started\n");
  EXPECT_LT(took, std::chrono::seconds(5));
  const pid_t child = std::stoi(Get(pids));
  usleep(100000);
  EXPECT_TRUE(Ended(child)) << "the check's background child lives on";
  // What a check leaves running after it ends goes too.
  kv::pc::SetCheckTimeLimit(0);
  const CheckRun left = Run("sleep 30 & echo $! > " + pids + "; exit 0");
  EXPECT_EQ(left.ending, CheckRun::Ending::kPassed);
  usleep(100000);
  EXPECT_TRUE(Ended(std::stoi(Get(pids))));
}

TEST_F(CheckCommand, ItRunsInASessionOfItsOwn) {
  // Its own session and process group, so no controlling terminal either.
  // Fields 5 and 6 of its stat: its process group and its session.
  const CheckRun run = Run("cut -d' ' -f5,6 /proc/$$/stat; echo $$");
  ASSERT_EQ(run.ending, CheckRun::Ending::kPassed) << run.output;
  std::istringstream in(run.output);
  long sid = 0, pgid = 0, pid = 0;
  in >> pgid >> sid >> pid;
  EXPECT_EQ(sid, pid);
  EXPECT_EQ(pgid, pid);
  EXPECT_NE(sid, getsid(0));
}

TEST_F(CheckCommand, TheFileItReadsTellsItsProcessAndIsNeverASave) {
  const std::string doc = tmp.Path("mail.cfg");
  Put(doc, "old\r\n");
  const std::string file = kv::pc::WriteCheckFile(doc, "new\r\n");
  EXPECT_EQ(Get(file), "new\r\n");
  EXPECT_TRUE(file.starts_with(tmp.Path(".mail.cfg.kvedit-"))) << file;
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  kv::pc::RemoveCheckFile(file);
  EXPECT_TRUE(kvtest::Strays(tmp.Dir(), {"mail.cfg"}).empty());

  // A run killed during its check leaves a file that a later run does not
  // offer as a save, and removes.
  const pid_t pid = fork();
  if (pid == 0) {
    kv::pc::WriteCheckFile(doc, "new\r\n");
    _exit(0);
  }
  waitpid(pid, nullptr, 0);
  ASSERT_EQ(kvtest::Strays(tmp.Dir(), {"mail.cfg"}).size(), 1u);
  EXPECT_TRUE(kv::pc::FindInterruptedSaves(doc).empty());
  EXPECT_TRUE(kvtest::Strays(tmp.Dir(), {"mail.cfg"}).empty());
  EXPECT_EQ(Get(doc), "old\r\n");
}

TEST_F(CheckCommand, ControlFilesOthersMayWriteNameNoCheck) {
  const std::string ctl = tmp.Path("kvedit.ctl");
  struct Case {
    const char* what;
    mode_t file, folder;
    bool others;
  } cases[] = {
      {"the user's own", 0644, 0755, false},
      {"group-writable file", 0664, 0755, true},
      {"world-writable file", 0646, 0755, true},
      {"group-writable folder", 0644, 0775, true},
      {"world-writable folder, sticky", 0644, 01777, true},
  };
  for (const auto& c : cases) {
    Put(ctl, "mail.cfg  --check=true\r\n");
    chmod(ctl.c_str(), c.file);
    chmod(tmp.Dir().c_str(), c.folder);
    EXPECT_EQ(kv::pc::OthersMayWrite(ctl), c.others) << c.what;
  }
  chmod(tmp.Dir().c_str(), 0755);
  chmod(ctl.c_str(), 0644);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(ctl.c_str(), 65534, 65534), 0);
    EXPECT_TRUE(kv::pc::OthersMayWrite(ctl)) << "another user's file";
    ASSERT_EQ(chown(ctl.c_str(), 0, 0), 0);
  }
  // Through a link: the link's folder and the file it names both count.
  kvtest::TempFolder open(0777);
  symlink(ctl.c_str(), open.Path("kvedit.ctl").c_str());
  EXPECT_TRUE(kv::pc::OthersMayWrite(open.Path("kvedit.ctl")));
  symlink(ctl.c_str(), tmp.Path("link.ctl").c_str());
  EXPECT_FALSE(kv::pc::OthersMayWrite(tmp.Path("link.ctl")));
  chmod(ctl.c_str(), 0666);
  EXPECT_TRUE(kv::pc::OthersMayWrite(tmp.Path("link.ctl")));
  EXPECT_TRUE(kv::pc::OthersMayWrite(tmp.Path("missing.ctl")));
}

}  // namespace
