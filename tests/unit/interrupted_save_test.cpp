// What a killed save leaves is offered back at the next open: the old text
// of a save into a hard-linked file itself (put back under every name), the
// complete new text of an ordinary save (opened as a copy is); what was
// never complete is removed, and nothing of a process still running is
// touched.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "document_fixture.h"
#include "editor/editor.h"
#include "platform/files/file.h"
#include "platform/files/file_internal.h"
#include "platform/process/testhooks.h"
#include "platform/rescue/emergency.h"
#include "shell/recover.h"

namespace {

using doctest::Get;
using doctest::Put;
namespace fs = std::filesystem;

ino_t InodeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The first line loaded, without the blanks that pad it.
std::string Trimmed(const std::string& line) {
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

// A save run in a child process that is killed where save says; true when
// it was killed and not otherwise ended.
bool KilledSave(const std::function<void()>& save) {
  pid_t pid = fork();
  if (pid == 0) {
    try {
      save();
    } catch (...) {
    }
    _exit(0);  // the save was not killed
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class InterruptedSaveTest : public doctest::DocumentTest {
 protected:
  void Key(const char* name) { console_.Press(*kv::pc::KeyOfName(name)); }
  // The document as the shell opens it for editing; the first line loaded.
  int Open(kv::EditStart& start, std::string& first) {
    lines_.Clear();
    sections_.Dim(0);
    int r = kv::LoadOrRecoverVC(doc_, lines_, sections_, start);
    first = lines_.UBound() >= 1 ? Trimmed(kv::LineText866(lines_, 1)) : "";
    return r;
  }
  // The names beside the document other than those given.
  std::vector<std::string> Others(const std::vector<std::string>& known) {
    return kvtest::Strays(dir_, known);
  }
  // The question's rows, each as the screen shows it, joined.
  std::string Question() {
    kv::EditStart start;
    std::string first;
    try {
      Open(start, first);  // waits for an answer there is not
    } catch (const kv::ScriptEnd&) {
    }
    std::string text;
    for (int r = 1; r <= 25; ++r) text += Row(r) + "\n";
    return text;
  }

  std::string doc_ = Path("mail.cfg");
  kv::Document lines_;
  kv::TextArray sections_{45, ""};
};

const std::string kOld = "; the old text\r\nLink 2:5020/1\r\n";

TEST_F(InterruptedSaveTest,
       AKilledSaveIntoAHardLinkedFileIsPutBackForEveryLink) {
  const std::string other = Path("other.cfg");
  struct Case {
    const char* what;
    std::vector<const char*> keys;
    std::string after;  // what both names hold after the answer
    bool copyStays;
  } cases[] = {
      {"put it back", {"Enter"}, kOld, false},
      {"ignore it", {"Right", "Enter"}, "", true},
      {"Esc", {"Esc"}, "", true},
      {"delete it", {"Left", "Enter"}, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(doc_);
    fs::remove(other);
    Put(doc_, kOld);
    ASSERT_EQ(link(doc_.c_str(), other.c_str()), 0);
    const ino_t inode = InodeOf(doc_);
    // Killed while writing into the file itself: its old text is only in
    // the copy kept beside it.
    ASSERT_TRUE(KilledSave([&] {
      kv::pc::OpenOutput(doc_);
      kv::pc::WriteLine("the new text, never finished");
      kill(getpid(), SIGKILL);
    }));
    ASSERT_EQ(Get(doc_), "");
    ASSERT_EQ(Get(other), "");
    std::vector<kv::pc::InterruptedSave> found =
        kv::pc::FindInterruptedSaves(doc_);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].oldText);
    EXPECT_EQ(found[0].size, static_cast<long long>(kOld.size()));
    EXPECT_EQ(Get(found[0].file.path), kOld);
    if (c.keys.size() == 1 && std::string(c.keys[0]) == "Enter") {
      std::string q = Question();
      EXPECT_NE(q.find("A save of this file was interrupted."),
                std::string::npos)
          << q;
      EXPECT_NE(q.find("Its old text is kept in:"), std::string::npos) << q;
      EXPECT_NE(q.find(found[0].file.time + ", " + std::to_string(kOld.size()) +
                       " bytes"),
                std::string::npos)
          << q;
      EXPECT_NE(q.find("Put it back   Ignore it   Delete it"),
                std::string::npos)
          << q;
    }
    for (const char* k : c.keys) Key(k);
    kv::EditStart start;
    std::string first;
    ASSERT_EQ(Open(start, first), -1);
    EXPECT_FALSE(start.modified);
    EXPECT_EQ(first, c.after.empty() ? "" : "; the old text");
    EXPECT_EQ(Get(doc_), c.after);
    EXPECT_EQ(Get(other), c.after);
    EXPECT_EQ(fs::hard_link_count(doc_), 2u);
    EXPECT_EQ(InodeOf(doc_), inode);
    EXPECT_EQ(fs::exists(found[0].file.path), c.copyStays);
    EXPECT_EQ(Others({"mail.cfg", "other.cfg"}).size(), c.copyStays ? 1u : 0u);
    fs::remove(found[0].file.path);
  }
}

TEST_F(InterruptedSaveTest, OnlyACompleteNewTextIsOfferedTheRestRemoved) {
  Put(doc_, kOld);
  // One save killed before its new file was complete, one after it was
  // marked complete but before it replaced the document.
  ASSERT_TRUE(KilledSave([&] {
    kv::pc::OpenOutput(doc_);
    kv::pc::WriteLine("half");
    kill(getpid(), SIGKILL);
  }));
  ASSERT_TRUE(KilledSave([&] {
    kv::pc::OpenOutput(doc_);
    kv::pc::WriteLine("the whole new text");
    kv::pc::KillSaveBeforeReplace();
    kv::pc::CloseChannel();
  }));
  ASSERT_EQ(Get(doc_), kOld);
  ASSERT_EQ(Others({"mail.cfg"}).size(), 2u);
  std::vector<kv::pc::InterruptedSave> found =
      kv::pc::FindInterruptedSaves(doc_);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_FALSE(found[0].oldText);
  EXPECT_EQ(Get(found[0].file.path), "the whole new text\r\n");
  // The one never complete is gone, without a word.
  EXPECT_EQ(Others({"mail.cfg"}),
            std::vector<std::string>{fs::path(found[0].file.path).filename()});
  std::string q = Question();
  EXPECT_NE(q.find("The text it was saving is in:"), std::string::npos) << q;
  EXPECT_NE(q.find("Open the copy   Ignore it   Delete it"), std::string::npos)
      << q;
  // Opened, it is the document's text, modified; the file is removed only
  // after a save.
  Key("Enter");
  kv::EditStart start;
  std::string first;
  ASSERT_EQ(Open(start, first), -1);
  EXPECT_EQ(first, "the whole new text");
  EXPECT_TRUE(start.modified);
  EXPECT_EQ(start.removeAfterSave.path, found[0].file.path);
  EXPECT_EQ(Get(doc_), kOld);
  EXPECT_TRUE(kv::pc::RemoveEmergencyCopy(start.removeAfterSave));
  EXPECT_TRUE(Others({"mail.cfg"}).empty());
}

// Which leftovers count: those whose names tell a process that has ended
// (another boot, no such pid, the pid of a later process), of the user's
// own; never one of a process still running, or one that tells no process
// (an earlier version's), which stay where they are.
TEST_F(InterruptedSaveTest, OnlyWhatAnEndedProcessLeftIsOfferedOrRemoved) {
  const std::string self = kv::pc::ProcessTag();
  const std::string pid = self.substr(0, self.find('-'));
  const std::string boot = self.substr(self.rfind('-') + 1);
  ASSERT_EQ(boot.size(), 8u);
  const std::string otherBoot = boot == "00000000" ? "11111111" : "00000000";
  const struct Case {
    const char* what;
    std::string name;
    bool offered, stays;
  } cases[] = {
      {"alive, being written", ".mail.cfg.kvedit-" + self + "-Ab3dE9", false,
       true},
      {"alive, complete", ".mail.cfg.kvedit-new-" + self + "-Ab3dE9", false,
       true},
      {"alive, old text", ".mail.cfg.kvedit-old-" + self + "-Ab3dE9", false,
       true},
      {"pid used again",
       ".mail.cfg.kvedit-new-" + pid + "-1-" + boot + "-x1y2z3", true, true},
      {"another boot",
       ".mail.cfg.kvedit-old-" + self.substr(0, self.rfind('-') + 1) +
           otherBoot + "-x1y2z3",
       true, true},
      {"another boot, being written",
       ".mail.cfg.kvedit-" + self.substr(0, self.rfind('-') + 1) + otherBoot +
           "-x1y2z3",
       false, false},
      {"an earlier version's", ".mail.cfg.kvedit-Ab3dE9", false, true},
      {"an earlier version's old text", ".mail.cfg.kvedit-old-Ab3dE9", false,
       true},
      {"another document's",
       ".mail.cfg.bak.kvedit-new-" + pid + "-1-" + boot + "-x1y2z3", false,
       true},
  };
  Put(doc_, kOld);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Path(c.name);
    Put(file, "left\r\n");
    std::vector<kv::pc::InterruptedSave> found =
        kv::pc::FindInterruptedSaves(doc_);
    EXPECT_EQ(found.size(), c.offered ? 1u : 0u);
    EXPECT_EQ(fs::exists(file), c.stays);
    if (geteuid() == 0 && c.offered) {
      // Another user's file in the document's folder is not the user's.
      ASSERT_EQ(chown(file.c_str(), doctest::kNobody, doctest::kNobody), 0);
      EXPECT_TRUE(kv::pc::FindInterruptedSaves(doc_).empty());
    }
    fs::remove(file);
  }
  if (geteuid() == 0) {
    // Root's complete save of root's document, which user nobody may read:
    // not nobody's to answer, nor to remove.
    const std::string file =
        Path(".mail.cfg.kvedit-new-" + pid + "-1-" + boot + "-x1y2z3");
    Put(file, "left\r\n");
    chmod(file.c_str(), 0600);
    chmod(doc_.c_str(), 0644);
    EXPECT_EQ(
        doctest::AsNobody([&] {
          return static_cast<int>(kv::pc::FindInterruptedSaves(doc_).size());
        }),
        0);
    EXPECT_TRUE(fs::exists(file));
  }
}

// A name too long for the mark and the tag is cut to a short form that
// keeps a hash of the whole: the saves of two names that share their first
// 250 bytes are each their own document's.
TEST_F(InterruptedSaveTest, LongNamesThatShareTheirStartAreTold) {
  const std::string shared(250, 'n');
  const std::string a = Path(shared + "a.cfg"), b = Path(shared + "b.cfg");
  Put(a, kOld);
  Put(b, kOld);
  ASSERT_TRUE(KilledSave([&] {
    kv::pc::OpenOutput(a);
    kv::pc::WriteLine("a's new text");
    kv::pc::KillSaveBeforeReplace();
    kv::pc::CloseChannel();
  }));
  EXPECT_TRUE(kv::pc::FindInterruptedSaves(b).empty());
  std::vector<kv::pc::InterruptedSave> found = kv::pc::FindInterruptedSaves(a);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(Get(found[0].file.path), "a's new text\r\n");
  EXPECT_LE(fs::path(found[0].file.path).filename().string().size(), 255u);
}

}  // namespace
