// The emergency copy: a name that fits the folder however long the
// document's is, the document's group or no group access, and a record of
// every document no copy could hold.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/file.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

using kvtest::Get;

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

TEST_F(EmergencyCopyTest, ALongNameIsCutBeforeSaveAndTheCounter) {
  std::string cyrillic = "a";  // "a" and 127 two-byte letters
  for (int i = 0; i < 127; ++i) cyrillic += "\xd1\x8f";
  const std::string n250(250, 'n'), n248(248, 'n');
  struct Case {
    std::string base, first, second;  // the names of the first two copies
  } cases[] = {
      {std::string(248, 'n'), n248 + ".save", n248 + ".save.1"},
      {n250, n250 + ".save", n248 + ".save.1"},
      {std::string(251, 'n'), n250 + ".save", n248 + ".save.1"},
      {std::string(255, 'n'), n250 + ".save", n248 + ".save.1"},
      // Cut before a whole letter, never inside one.
      {cyrillic, cyrillic.substr(0, 249) + ".save",
       cyrillic.substr(0, 247) + ".save.1"},
  };
  for (const auto& c : cases) {
    std::string doc = Path(c.base);
    std::ofstream(doc) << "x\r\n";
    std::string first = Copy(doc), second = Copy(doc);
    EXPECT_EQ(first, Path(c.first)) << c.base.size();
    EXPECT_EQ(second, Path(c.second)) << c.base.size();
    EXPECT_EQ(Get(first), "a\r\n");
    EXPECT_EQ(Get(second), "a\r\n");
    EXPECT_EQ(Get(doc), "x\r\n");
    fs::remove(first);
    fs::remove(second);
    fs::remove(doc);
  }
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
  EXPECT_EQ(Copy(doc), Path("no-home/mail.cfg.save"));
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
