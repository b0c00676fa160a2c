// The emergency copy: a name of its own that fits the folder however long
// the document's is, the document's group or no group access, and a record
// of every document no copy could hold.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/files/file.h"
#include "platform/rescue/emergency.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

using kvtest::Get;

// A document's time put an hour back, so that a copy written now is newer.
void SetOld(const std::string& path) {
  struct timespec times[2] = {{time(nullptr) - 3600, 0},
                              {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The copy of a one-line document "a" beside path.
std::string Copy(const std::string& path) {
  return kv::pc::WriteEmergencyCopy(path, "a\r\n");
}

class EmergencyCopyTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tmp_.Made()); }
  std::string Path(const std::string& name) const { return tmp_.Path(name); }
  kvtest::TempFolder tmp_{0777};  // open to nobody
};

// A name too long for ".save" is written in a short form (its first bytes,
// "~" and a hash of the whole) with a record of the whole name beside it:
// two names that share their first 250 bytes get copies of their own, each
// found for its own document only, and a cut copy of an earlier version
// for neither.
TEST_F(EmergencyCopyTest, NamesTooLongForSaveGetCopiesOfTheirOwn) {
  std::string cyrillic = "a";  // "a" and 127 two-byte letters
  for (int i = 0; i < 127; ++i) cyrillic += "\xd1\x8f";
  const std::string shared(250, 'n');
  const std::string names[] = {shared + "a.cfg", shared + "b.cfg", cyrillic};
  std::map<std::string, std::string> copies;
  for (const std::string& name : names) {
    std::string doc = Path(name);
    std::ofstream(doc) << "x\r\n";
    SetOld(doc);
    std::string first = Copy(doc), second = Copy(doc);
    std::string stem = first.substr(0, first.size() - 5);
    const std::string lead = fs::path(stem).filename().string();
    ASSERT_EQ(first, stem + ".save") << name.size();
    EXPECT_EQ(second, stem + ".save.1");
    EXPECT_LE(lead.size() + 12, 255u);  // ".save.99" and ".for" fit too
    const size_t tilde = lead.rfind('~');
    ASSERT_EQ(tilde + 17, lead.size()) << lead;
    EXPECT_EQ(name.compare(0, tilde, lead, 0, tilde), 0);
    if (name == cyrillic) {
      EXPECT_EQ(tilde % 2, 1u) << "cut inside a letter";
    }
    EXPECT_EQ(Get(first + ".for"), name + "\n");
    EXPECT_EQ(Get(second + ".for"), name + "\n");
    EXPECT_EQ(Get(first), "a\r\n");
    fs::remove(first);
    fs::remove(first + ".for");
    copies[doc] = second;
  }
  EXPECT_NE(copies[Path(names[0])], copies[Path(names[1])]);
  // A cut name of an earlier version, newer than both copies.
  std::ofstream(Path(shared + ".save")) << "old\r\n";
  for (const auto& [doc, copy] : copies) {
    kv::pc::EmergencyCopy found = kv::pc::FindEmergencyCopy(doc);
    EXPECT_EQ(found.path, copy);
    EXPECT_EQ(found.record, copy + ".for");
  }
  // Without its own copy, the document has none: not the other's.
  EXPECT_TRUE(
      kv::pc::RemoveEmergencyCopy(kv::pc::FindEmergencyCopy(Path(names[1]))));
  EXPECT_FALSE(fs::exists(copies[Path(names[1])] + ".for"));
  EXPECT_EQ(kv::pc::FindEmergencyCopy(Path(names[1])).path, "");
  EXPECT_EQ(kv::pc::FindEmergencyCopy(Path(names[0])).path,
            copies[Path(names[0])]);
  // A record that names another document disowns the copy.
  kvtest::Put(copies[Path(names[0])] + ".for", names[1] + "\n");
  EXPECT_EQ(kv::pc::FindEmergencyCopy(Path(names[0])).path, "");
}

TEST_F(EmergencyCopyTest, TheCopyHasTheDocumentsGroupOrNoGroupAccess) {
  if (geteuid() != 0) GTEST_SKIP() << "runs the copy as nobody: needs root";
  // Nobody in group 100 as well: the copy of a group-100 document is that
  // group's to read; of a group-0 document (a group nobody is not in), no
  // group's.
  struct Case {
    gid_t group;
    gid_t copyGroup;
    int copyMode;
  } cases[] = {{100, 100, 0640}, {0, kNobody, 0600}, {kNobody, kNobody, 0640}};
  for (const auto& c : cases) {
    std::string doc = Path("mail.cfg");
    std::ofstream(doc) << "x\r\n";
    ASSERT_EQ(chown(doc.c_str(), kNobody, c.group), 0);
    ASSERT_EQ(chmod(doc.c_str(), 0640), 0);
    pid_t pid = fork();
    if (pid == 0) {
      gid_t extra = 100;
      umask(022);
      if (setgroups(1, &extra) != 0 || setgid(kNobody) != 0 ||
          setuid(kNobody) != 0)
        _exit(2);
      _exit(Copy(doc) == doc + ".save" ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.group;
    struct stat st;
    ASSERT_EQ(stat((doc + ".save").c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, c.copyGroup) << c.group;
    EXPECT_EQ(static_cast<int>(st.st_mode & 07777), c.copyMode) << c.group;
    fs::remove(doc + ".save");
  }
}

TEST_F(EmergencyCopyTest, ADocumentNoCopyCouldHoldIsRecorded) {
  const char* home = std::getenv("HOME");
  const char* tmp = std::getenv("TMPDIR");
  std::string saved = home ? home : "", savedTmp = tmp ? tmp : "";
  // Neither a home nor a temporary folder to fall back on.
  setenv("HOME", Path("no-home").c_str(), 1);
  setenv("TMPDIR", Path("no-tmp").c_str(), 1);
  std::string doc = Path("gone/mail.cfg");
  size_t before = kv::pc::EmergencyCopiesFailed().size();
  EXPECT_EQ(Copy(doc), "");
  ASSERT_EQ(kv::pc::EmergencyCopiesFailed().size(), before + 1);
  EXPECT_EQ(kv::pc::EmergencyCopiesFailed().back(), doc);
  // A copy written at home is no failure.
  fs::create_directory(Path("no-home"));
  std::string away = doc + ".save";
  std::replace(away.begin(), away.end(), '/', '%');
  EXPECT_EQ(Copy(doc), Path("no-home/" + away));
  EXPECT_EQ(kv::pc::EmergencyCopiesFailed().size(), before + 1);
  if (home)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");
  if (tmp)
    setenv("TMPDIR", savedTmp.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

}  // namespace
