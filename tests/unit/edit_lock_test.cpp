// Who else is editing: the lock beside an open document and the locks and
// swap files of other editors, read as the test builds them.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <regex>
#include <string>

#include "document_fixture.h"
#include "platform/edit_lock.h"
#include "temp_folder.h"

namespace {

using kv::pc::EditLock;
using kv::pc::LockOwner;
using kv::pc::OtherEditorOf;
using kvtest::Get;
using kvtest::Put;

// The buffer starts zeroed and gethostname is given one byte less than its size, so the result is
// terminated even if the name is cut. Cases built with this name count as coming from this
// machine.
std::string Host() {
  char buf[HOST_NAME_MAX + 1] = {};
  gethostname(buf, sizeof buf - 1);
  return buf;
}

// This boot's time as this process's lock tells it.
std::string Boot() {
  // Takes what follows the first colon of the lock's text. The tests rely on that colon: without
  // one, npos + 1 wraps to 0 and the whole text would come back.
  const std::string own = kv::pc::OwnLockText();
  return own.substr(own.find(':') + 1);
}

// A process that lives until the test ends it.
class LiveProcess {
 public:
  LiveProcess() {
    // Both processes go on from here. The child sees 0, sleeps in pause() and leaves by _exit, so
    // it never runs the rest of the test or its destructors.
    pid_ = fork();
    if (pid_ == 0) {
      pause();
      _exit(0);
    }
  }
  ~LiveProcess() {
    // SIGKILL can't be caught or ignored, so the wait that follows can't hang. The wait also reaps
    // the child, which would otherwise stay as a zombie.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
};

// The pid of a process that has ended.
pid_t EndedPid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  // Until it is reaped, an ended child is a zombie whose pid still exists; only after this wait
  // does the pid name no process.
  waitpid(pid, nullptr, 0);
  return pid;
}

// A swap file's first block as vim (page size 4096, the names' fields of
// 40 bytes, the file's name from byte 108, the byte-order marks at the
// block's end) or nano (1024 bytes, 0x55 at byte 1007 once modified)
// writes it.
std::string SwapFile(bool vim, long pid, const std::string& user,
                     const std::string& host) {
  // Zero bytes fill the block, so a name shorter than its field is ended by a NUL without writing
  // one.
  std::string b(vim ? 4096 : 1024, '\0');
  const std::string version = vim ? "b0VIM 9.0" : "b0nano 7.2";
  b.replace(0, version.size(), version);
  // The page size with its low byte first: 00 10 00 00 is 0x1000, or 4096. The explicit length is
  // needed because the literal begins with a NUL.
  if (vim) b.replace(12, 4, std::string("\x00\x10\x00\x00", 4));
  // The pid goes in low byte first: 70000 is 0x11170, stored as 70 11 01 00.
  for (int i = 0; i < 4; ++i) b[24 + i] = static_cast<char>(pid >> (8 * i));
  // As many bytes are replaced as are put in, so the later offsets stay put. A user's name over 40
  // bytes would run into the host's field at 68.
  b.replace(28, user.size(), user);
  b.replace(68, host.size(), host);
  b.replace(108, 8, "mail.cfg");
  if (vim) {
    b.replace(1008, 8, "3210\0\0\0\0");
    b[1022] = 0x55;
  } else {
    b[1007] = 0x55;
  }
  return b;
}

// The paths are built from tmp by their initialisers, so tmp must stay declared before them.
class Lock : public ::testing::Test {
 protected:
  void SetUp() override { Put(doc, "a=1\r\n"); }
  std::string LockText() const {
    char to[1024];
    // readlink adds no terminating NUL, hence the string built from its count. It fails both for a
    // missing name and for a plain file, so an empty result means only that no symbolic link is
    // there.
    const ssize_t n = readlink(lock.c_str(), to, sizeof to);
    return n < 0 ? std::string() : std::string(to, static_cast<size_t>(n));
  }
  kvtest::TempFolder tmp;
  std::string doc = tmp.Path("mail.cfg");
  std::string lock = tmp.Path(".#mail.cfg");
  std::string swap = tmp.Path(".mail.cfg.swp");
};

TEST(LockText, WhatALockTells) {
  struct Case {
    const char* text;
    bool read;
    const char* user;
    const char* host;
    long pid;
    long long boot;
  } cases[] = {
      {"alice@vm.1234:1700000000", true, "alice", "vm", 1234, 1700000000},
      {"bob@mail.example.org.42", true, "bob", "mail.example.org", 42, -1},
      {"no owner", false, "", "", 0, -1},
      {"@vm.12", false, "", "", 0, -1},
      {"alice@vm", false, "", "", 0, -1},
      {"alice@vm.x12", false, "", "", 0, -1},
      {"alice@vm.12:soon", false, "", "", 0, -1},
  };
  for (const auto& c : cases) {
    LockOwner o;
    EXPECT_EQ(kv::pc::ReadLockText(c.text, o), c.read) << c.text;
    if (!c.read) continue;
    EXPECT_EQ(o.user, c.user) << c.text;
    EXPECT_EQ(o.host, c.host) << c.text;
    EXPECT_EQ(o.pid, c.pid) << c.text;
    EXPECT_EQ(o.boot, c.boot) << c.text;
  }
}

TEST(LockText, WhatASwapFileTells) {
  for (bool vim : {true, false}) {
    LockOwner o;
    // 70000 needs more than two bytes; a reader that took just the low two would get 4464.
    ASSERT_TRUE(kv::pc::ReadSwapBytes(SwapFile(vim, 70000, "carol", "vm"), o))
        << vim;
    EXPECT_EQ(o.pid, 70000);
    EXPECT_EQ(o.user, "carol");
    EXPECT_EQ(o.host, "vm");
  }
  LockOwner o;
  // Refused in turn: a block cut off inside the host's field, a header that begins with b0 but
  // names neither editor, and a block of nano's size with no header.
  EXPECT_FALSE(
      kv::pc::ReadSwapBytes(SwapFile(true, 1, "c", "vm").substr(0, 100), o));
  EXPECT_FALSE(kv::pc::ReadSwapBytes("b0emacs" + std::string(2000, '\0'), o));
  EXPECT_FALSE(kv::pc::ReadSwapBytes(std::string(1024, 'x'), o));
}

TEST_F(Lock, ALiveEditorOfThisHostIsTold) {
  LiveProcess other;
  const std::string pid = std::to_string(other.pid());
  struct Case {
    const char* what;
    std::string lockText;   // empty: no lock
    std::string swapBytes;  // empty: no swap file
    bool told;
    const char* user;
  } cases[] = {
      {"a lock", "dave@" + Host() + "." + pid, "", true, "dave"},
      {"a lock with this boot", "erin@" + Host() + "." + pid + ":" + Boot(), "",
       true, "erin"},
      {"a lock of an earlier boot", "erin@" + Host() + "." + pid + ":1000", "",
       false, ""},
      {"a lock of a process gone",
       "dave@" + Host() + "." + std::to_string(EndedPid()), "", false, ""},
      {"a lock of another host", "dave@elsewhere.example." + pid, "", false,
       ""},
      {"this process's own", kv::pc::OwnLockText(), "", false, ""},
      {"vim's swap file", "", SwapFile(true, other.pid(), "frank", Host()),
       true, "frank"},
      {"nano's swap file", "", SwapFile(false, other.pid(), "grace", Host()),
       true, "grace"},
      {"a swap file of a process gone", "",
       SwapFile(false, EndedPid(), "grace", Host()), false, ""},
      {"a swap file of another host", "",
       SwapFile(true, other.pid(), "frank", "elsewhere"), false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one folder, so what the last one left must go first; symlink would also fail
    // on an existing name.
    unlink(lock.c_str());
    unlink(swap.c_str());
    if (!c.lockText.empty()) {
      // The lock is a link whose target is the text itself; no file of that name needs to exist.
      ASSERT_EQ(symlink(c.lockText.c_str(), lock.c_str()), 0);
    }
    if (!c.swapBytes.empty()) Put(swap, c.swapBytes);
    const auto found = OtherEditorOf(doc);
    ASSERT_EQ(found.has_value(), c.told);
    if (!found) continue;
    EXPECT_EQ(found->user, c.user);
    EXPECT_EQ(found->pid, other.pid());
    // Just the shape of the time is checked, down to the minute, not its value.
    EXPECT_TRUE(std::regex_match(found->since,
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d)")))
        << found->since;
    // A swap file is only read.
    if (!c.swapBytes.empty()) {
      EXPECT_EQ(Get(swap), c.swapBytes);
    }
  }
}

TEST_F(Lock, TakenWhenFreeReplacedWhenDeadRemovedWhenLeft) {
  {
    // The inner block matters: its end runs the destructor, which is what removes the lock here,
    // with no call to Release.
    EditLock mine;
    ASSERT_TRUE(mine.Take(doc));
    EXPECT_EQ(mine.Path(), lock);
    EXPECT_EQ(LockText(), kv::pc::OwnLockText());
    // Its text names this process: user, host, pid and boot.
    LockOwner o;
    ASSERT_TRUE(kv::pc::ReadLockText(LockText(), o));
    EXPECT_EQ(o.host, Host());
    EXPECT_EQ(o.pid, getpid());
    EXPECT_FALSE(OtherEditorOf(doc)) << "this process is no other editor";
  }
  EXPECT_EQ(LockText(), "") << "gone when left";
  // A dead editor's lock gives way without a word.
  const std::string dead = "dave@" + Host() + "." + std::to_string(EndedPid());
  // This succeeds only if the name is free, so it also depends on the first lock being gone.
  ASSERT_EQ(symlink(dead.c_str(), lock.c_str()), 0);
  {
    EditLock mine;
    EXPECT_TRUE(mine.Take(doc));
    EXPECT_EQ(LockText(), kv::pc::OwnLockText());
    mine.Release();
    EXPECT_EQ(LockText(), "");
  }
  // Through a symbolic link: beside the file it names.
  kvtest::TempFolder links;
  ASSERT_EQ(symlink(doc.c_str(), links.Path("mail.cfg").c_str()), 0);
  // Declared after links and destroyed before it and the fixture's folder, so the lock is given up
  // while both still exist.
  EditLock mine;
  EXPECT_TRUE(mine.Take(links.Path("mail.cfg")));
  EXPECT_EQ(mine.Path(), lock);
}

TEST_F(Lock, NothingElseWithTheNameIsTouched) {
  LiveProcess other;
  Put(tmp.Path("elsewhere"), "keep\n");
  struct Case {
    const char* what;
    std::string link;   // what a symbolic link there names
    std::string plain;  // or a plain file's bytes
  } cases[] = {
      {"a live editor's lock",
       "dave@" + Host() + "." + std::to_string(other.pid()), ""},
      {"a lock of another host", "dave@elsewhere.example.1", ""},
      {"a link to a file", tmp.Path("elsewhere"), ""},
      {"a plain file", "", "dave@" + Host() + ".1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // unlink removes the link and not what it names, so the file "elsewhere" outlasts its row.
    unlink(lock.c_str());
    if (!c.link.empty()) {
      ASSERT_EQ(symlink(c.link.c_str(), lock.c_str()), 0);
    }
    if (!c.plain.empty()) Put(lock, c.plain);
    {
      // The block ends before the checks below, so they cover the destructor of a refused lock as
      // well as Take.
      EditLock mine;
      EXPECT_FALSE(mine.Take(doc));
    }
    if (!c.link.empty()) {
      EXPECT_EQ(LockText(), c.link);
    }
    if (!c.plain.empty()) {
      EXPECT_EQ(Get(lock), c.plain);
    }
    EXPECT_EQ(Get(tmp.Path("elsewhere")), "keep\n");
  }
  // A lock another put in its place meanwhile is not this run's to remove.
  unlink(lock.c_str());
  EditLock mine;
  ASSERT_TRUE(mine.Take(doc));
  // The swap happens behind the object's back: mine still counts as taken, so Release has to go by
  // what is there now.
  unlink(lock.c_str());
  ASSERT_EQ(symlink("dave@elsewhere.example.1", lock.c_str()), 0);
  mine.Release();
  EXPECT_EQ(LockText(), "dave@elsewhere.example.1");
}

TEST_F(Lock, AFolderThatCannotBeWrittenGetsNoLockAndNoQuestion) {
  // Without root, the folder made below would belong to the user running the test, who could write
  // in it.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as nobody";
  LiveProcess other;
  kvtest::TempFolder shut(0755);
  const std::string there = shut.Path("mail.cfg");
  Put(there, "a=1\r\n");
  chmod(there.c_str(), 0644);
  const std::string text = "dave@" + Host() + "." + std::to_string(other.pid());
  // A live process on this host, which would be told of in a writable folder; the 0 expected next
  // therefore comes from the folder's mode.
  ASSERT_EQ(symlink(text.c_str(), shut.Path(".#mail.cfg").c_str()), 0);
  // AsNobody gives -1 when the child fails, so 0 proves that the call ran and found no one.
  EXPECT_EQ(doctest::AsNobody([&] { return OtherEditorOf(there) ? 1 : 0; }), 0);
  // With the lock gone, the name is free and Take can fail only because the folder can't be
  // written.
  unlink(shut.Path(".#mail.cfg").c_str());
  EXPECT_EQ(doctest::AsNobody([&] {
              EditLock mine;
              return mine.Take(there) ? 1 : 0;
            }),
            0);
  EXPECT_EQ(kvtest::Strays(shut.Dir(), {"mail.cfg"}),
            std::vector<std::string>{});
}

}  // namespace
