// Saving keeps what belongs to the file beside its bytes: every hard link,
// the extended attributes and the ACL; a save written into the file itself
// puts the old bytes back when it fails.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "document_fixture.h"
#include "platform/files/file.h"
#include "platform/process/errors.h"
#include "platform/process/testhooks.h"

namespace fs = std::filesystem;
using kv::pc::AbandonChannel;
using kv::pc::CloseChannel;

namespace {

using doctest::Get;
using doctest::Put;

ino_t InodeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string Attr(const std::string& path, const char* name) {
  char buf[256];
  ssize_t n = getxattr(path.c_str(), name, buf, sizeof buf);
  return n < 0 ? "(none)" : std::string(buf, static_cast<size_t>(n));
}

// What a command prints, or "(failed)".
std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return "(failed)";
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  return pclose(p) == 0 ? out : "(failed) " + out;
}

std::string Acl(const std::string& path) {
  return Shell("getfacl -cp '" + path + "'");
}

void WriteDoc(const std::string& path, const std::vector<std::string>& lines) {
  kv::pc::OpenOutput(path);
  for (const auto& l : lines) kv::pc::WriteLine(l);
  CloseChannel();
}

using doctest::ErrorOf;

// A folder on a file system that takes user extended attributes (a tmpfs
// /tmp may not): the temporary folder, /var/tmp or the build folder.
class KeepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::string base :
         {fs::temp_directory_path().string(), std::string("/var/tmp"),
          fs::current_path().string()}) {
      tmp_.emplace(0700, base);
      if (tmp_->Made() &&
          setxattr(tmp_->Dir().c_str(), "user.kvtest", "1", 1, 0) == 0) {
        dir_ = tmp_->Dir();
        return;
      }
      tmp_.reset();
    }
    GTEST_SKIP() << "no folder here takes user extended attributes";
  }
  void TearDown() override {
    AbandonChannel();
    kv::pc::FailWritesWith(0);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // What the folder holds besides known.
  std::vector<std::string> Strays(const std::vector<std::string>& known) {
    return kvtest::Strays(dir_, known);
  }
  // mail.cfg with an ACL (the group narrower than the mask) and a user
  // attribute.
  void DecoratedFile() {
    Put(Path("mail.cfg"), "old\r\n");
    chmod(Path("mail.cfg").c_str(), 0640);
    ASSERT_EQ(Shell("setfacl -m u:nobody:rw-,g::r--,m::rw- '" +
                    Path("mail.cfg") + "'"),
              "");
    ASSERT_EQ(setxattr(Path("mail.cfg").c_str(), "user.origin", "corp", 4, 0),
              0);
  }
  std::optional<kvtest::TempFolder> tmp_;
  std::string dir_;
};

TEST_F(KeepTest, EveryHardLinkShowsTheSavedText) {
  std::string a = Path("mail.cfg");
  Put(a, "old\r\n");
  chmod(a.c_str(), 0640);
  fs::create_directory(Path("sub"));
  ASSERT_EQ(link(a.c_str(), Path("sub/other.cfg").c_str()), 0);
  ino_t inode = InodeOf(a);
  WriteDoc(a, {"new", "text"});
  EXPECT_EQ(Get(a), "new\r\ntext\r\n");
  EXPECT_EQ(Get(Path("sub/other.cfg")), "new\r\ntext\r\n");
  EXPECT_EQ(InodeOf(a), inode);
  EXPECT_EQ(fs::hard_link_count(a), 2u);
  // Through the other name, a shorter text: nothing of the old is left.
  WriteDoc(Path("sub/other.cfg"), {"x"});
  EXPECT_EQ(Get(a), "x\r\n");
  EXPECT_EQ(fs::status(a).permissions(), fs::perms(0640));
  EXPECT_TRUE(Strays({"mail.cfg", "sub"}).empty());
  EXPECT_EQ(fs::directory_iterator(Path("sub"))->path().filename(),
            "other.cfg");
}

TEST_F(KeepTest, TheAclAndTheAttributesComeOverToTheNewFile) {
  DecoratedFile();
  std::string p = Path("mail.cfg");
  std::string acl = Acl(p);
  ASSERT_NE(acl.find("user:nobody:rw-"), std::string::npos) << acl;
  ino_t inode = InodeOf(p);
  WriteDoc(p, {"new"});
  EXPECT_EQ(Get(p), "new\r\n");
  EXPECT_NE(InodeOf(p), inode);  // a new file, renamed over the old
  EXPECT_EQ(Acl(p), acl);        // group r--, not the mask's rw-
  EXPECT_EQ(Attr(p, "user.origin"), "corp");
  EXPECT_TRUE(Strays({"mail.cfg"}).empty());
}

TEST_F(KeepTest, WhatTheFolderWouldAddToANewFileIsNotKept) {
  // The folder's default ACL came after the file; a save must not give the
  // file that ACL.
  std::string p = Path("mail.cfg");
  Put(p, "old\r\n");
  chmod(p.c_str(), 0600);
  ASSERT_EQ(Shell("setfacl -d -m u:nobody:rwx,g::rwx '" + dir_ + "'"), "");
  std::string acl = Acl(p);
  WriteDoc(p, {"new"});
  EXPECT_EQ(Acl(p), acl);
  EXPECT_EQ(fs::status(p).permissions(), fs::perms(0600));
  EXPECT_EQ(Attr(p, "system.posix_acl_access"), "(none)");
}

TEST_F(KeepTest, AnAttributeANewFileCannotTakeSavesIntoTheFileItself) {
  DecoratedFile();
  std::string p = Path("mail.cfg");
  std::string acl = Acl(p);
  ino_t inode = InodeOf(p);
  kv::pc::FailAttributeCopy();
  WriteDoc(p, {"new"});
  EXPECT_EQ(Get(p), "new\r\n");
  EXPECT_EQ(InodeOf(p), inode);
  EXPECT_EQ(Acl(p), acl);
  EXPECT_EQ(Attr(p, "user.origin"), "corp");
  EXPECT_TRUE(Strays({"mail.cfg"}).empty());
}

TEST_F(KeepTest, AFailedWriteIntoTheFileItselfPutsTheOldBytesBack) {
  std::string a = Path("mail.cfg"), b = Path("other.cfg");
  std::string old(200000, 'o');  // more than one chunk of the copy
  Put(a, old);
  ASSERT_EQ(link(a.c_str(), b.c_str()), 0);
  // Disk full in the middle of a long document, at the commit, and a save
  // abandoned after some lines.
  for (int lines : {5000, 1, 3}) {
    kv::pc::OpenOutput(a);
    int err = ErrorOf([&] {
      for (int i = 0; i < lines; ++i) {
        if (i == lines - 1 && lines != 3) kv::pc::FailWritesWith(ENOSPC);
        kv::pc::WriteLine(std::string(79, 'n'));
      }
      if (lines == 3)
        AbandonChannel();
      else
        CloseChannel();
    });
    EXPECT_EQ(err, lines == 3 ? 0 : 61) << lines;
    EXPECT_FALSE(kv::pc::ChannelOpen());
    EXPECT_EQ(Get(a), old) << lines;
    EXPECT_EQ(Get(b), old) << lines;
    EXPECT_EQ(fs::hard_link_count(a), 2u);
    EXPECT_TRUE(Strays({"mail.cfg", "other.cfg"}).empty());
  }
}

}  // namespace
