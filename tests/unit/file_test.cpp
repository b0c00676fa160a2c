// File channel 1: the loader's byte rules, the error numbers of real
// failures, and the safe writing of a file.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "document_fixture.h"
#include "platform/files/file.h"
#include "platform/process/errors.h"
#include "platform/process/testhooks.h"

namespace fs = std::filesystem;
using namespace std::string_literals;
using kv::pc::AbandonChannel;
using kv::pc::ChannelOpen;
using kv::pc::CloseChannel;

namespace {

constexpr uid_t kNobody = 65534;

// A directory of its own for each test, open to the unprivileged user.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.Made());
    mask_ = umask(022);
  }
  void TearDown() override {
    umask(mask_);
    AbandonChannel();
    kv::pc::FailWritesWith(0);
  }
  std::string Path(const std::string& name) const { return tmp_.Path(name); }
  kvtest::TempFolder tmp_{0777};  // open to nobody
  std::string dir_ = tmp_.Dir();
  mode_t mask_ = 022;
};

using doctest::Get;
using doctest::Put;

int ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777)
                                      : -1;
}

using doctest::ErrorOf;

// Runs op in a child process as user nobody (root ignores permission bits)
// and gives back the error number it raised, 0, or -1 when the child failed.
int AsNobody(const std::function<void()>& op) {
  pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 ||
                           setuid(kNobody) != 0))
      _exit(255);
    _exit(ErrorOf(op));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) != 255 ? WEXITSTATUS(status)
                                                         : -1;
}

void GiveToNobody(const std::string& path) {
  if (geteuid() == 0) {
    ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
  }
}

using kvtest::Strays;

TEST_F(FileTest, TheWholeFileIsReadAtOnceAndATooLongOneIsNot) {
  // Every byte, NULs and what follows a Ctrl+Z included: the loader cuts.
  const std::string bytes =
      "a\r\nb\0c\x1a"
      "d\n"s +
      std::string(200000, 'x');
  Put(Path("in"), bytes);
  kv::pc::OpenInput(Path("in"));
  EXPECT_EQ(kv::pc::InputLength(), static_cast<long>(bytes.size()));
  EXPECT_EQ(kv::pc::TakeInputBytes(), bytes);
  CloseChannel();

  // A huge (sparse) file past the caller's limit is measured, not read:
  // its bytes raise 7.
  int fd = open(Path("huge").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_EQ(ftruncate(fd, 1L << 34), 0);
  close(fd);
  kv::pc::OpenInput(Path("huge"), 1L << 20);
  EXPECT_EQ(kv::pc::InputLength(), 1L << 34);
  EXPECT_EQ(ErrorOf([] { kv::pc::TakeInputBytes(); }), 7);
  CloseChannel();
}

TEST_F(FileTest, OnlyARegularFileIsOpenedForReading) {
  // Each would wait for a writer, or for ever; none is even opened.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", Path("zero").c_str()), 0);
  for (std::string path : {Path("fifo"), std::string("/dev/zero"),
                           std::string("/dev/tty"), Path("zero")}) {
    EXPECT_EQ(ErrorOf([&] { kv::pc::OpenInput(path); }), 75) << path;
    EXPECT_FALSE(kv::pc::ChannelOpen());
  }
}

TEST_F(FileTest, OpeningFailuresGiveTheSystemsNumbers) {
  Put(Path("file"), "x");
  mkdir(Path("sub").c_str(), 0755);
  struct Case {
    std::string path;
    int reading;
    int writing;  // 0: opens (a new file)
  } cases[] = {
      {"", 64, 64},
      {"a\0b"s, 64, 64},
      {Path("missing.cfg"), 53, 0},
      {Path("nodir/missing.cfg"), 76, 76},
      {Path("file/x.cfg"), 76, 76},  // a file where a directory should be
      {Path("sub"), 75, 75},
      {Path("sub/"), 75, 64},
      {Path(std::string(300, 'n')), 64, 64},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { kv::pc::OpenInput(c.path); }), c.reading)
        << "read " << c.path;
    EXPECT_FALSE(ChannelOpen());
    EXPECT_EQ(ErrorOf([&] { kv::pc::OpenOutput(c.path); }), c.writing)
        << "write " << c.path;
    EXPECT_EQ(ChannelOpen(), c.writing == 0);
    AbandonChannel();
  }
  EXPECT_EQ(Get(Path("file")), "x");
  EXPECT_TRUE(Strays(dir_, {"file", "sub"}).empty());
}

TEST_F(FileTest, ASecondOpenRaises55AndLinesNeedAChannel) {
  Put(Path("a"), "a");
  kv::pc::OpenInput(Path("a"));
  EXPECT_EQ(ErrorOf([&] { kv::pc::OpenInput(Path("a")); }), 55);
  EXPECT_EQ(ErrorOf([&] { kv::pc::OpenOutput(Path("b")); }), 55);
  CloseChannel();
  EXPECT_EQ(ErrorOf([] { kv::pc::TakeInputBytes(); }), 52);
  EXPECT_EQ(ErrorOf([] { kv::pc::WriteLine("x"); }), 52);
}

TEST(FileErrors, OneTableMapsTheOperatingSystemsErrors) {
  struct Case {
    int err;
    int number;
  } cases[] = {{ENOENT, 53}, {ENOTDIR, 76}, {EACCES, 70}, {EPERM, 70},
               {EROFS, 70},  {EISDIR, 75},  {EBUSY, 75},  {ENAMETOOLONG, 64},
               {EMFILE, 67}, {ENFILE, 67},  {EIO, 57},    {ENOSPC, 61},
               {EDQUOT, 61}, {ELOOP, 57},   {EINVAL, 57}};
  for (const auto& c : cases)
    EXPECT_EQ(kv::pc::ErrorNumberOfErrno(c.err, "plain.cfg"), c.number)
        << c.err;
  EXPECT_EQ(kv::pc::ErrorNumberOfErrno(ENOENT, "/no/such/dir/x.cfg"), 76);
}

TEST_F(FileTest, AnUnreadableFileGives70) {
  Put(Path("secret"), "x");
  chmod(Path("secret").c_str(), 0200);
  GiveToNobody(Path("secret"));
  EXPECT_EQ(AsNobody([&] { kv::pc::OpenInput(Path("secret")); }), 70);
}

void WriteDoc(const std::string& path, const std::vector<std::string>& lines) {
  kv::pc::OpenOutput(path);
  for (const auto& l : lines) kv::pc::WriteLine(l);
  CloseChannel();
}

TEST_F(FileTest, WritingReplacesTheFileKeepingItsModeAndLeavesNothingElse) {
  std::string p = Path("mail.cfg");
  Put(p, "old\r\n");
  chmod(p.c_str(), 0640);
  GiveToNobody(p);  // (root saving another's file leaves it theirs)
  WriteDoc(p, {"one", "", "three"});
  EXPECT_EQ(Get(p), "one\r\n\r\nthree\r\n");
  EXPECT_EQ(ModeOf(p), 0640);
  struct stat st;
  ASSERT_EQ(stat(p.c_str(), &st), 0);
  if (geteuid() == 0) {
    EXPECT_EQ(st.st_uid, kNobody);
  }
  EXPECT_TRUE(Strays(dir_, {"mail.cfg"}).empty());

  // A new file gets what the umask allows, and a large document goes out
  // whole.
  mode_t mask = umask(027);
  std::vector<std::string> many(40000, std::string(79, 'z'));
  WriteDoc(Path("new.cfg"), many);
  umask(mask);
  EXPECT_EQ(ModeOf(Path("new.cfg")), 0640);
  EXPECT_EQ(Get(Path("new.cfg")).size(), 40000u * 81);
}

// A file that was not there when its save began: another program's file
// made under that name meanwhile is kept, and the save fails saying so.
TEST_F(FileTest, ANewFileNeverReplacesOneMadeWhileItWasWritten) {
  const std::string p = Path("new.cfg");
  kv::pc::OpenOutput(p);
  kv::pc::WriteBytes("ours\n");
  Put(p, "theirs\n");
  kv::pc::ForgetFailureReason();
  EXPECT_NE(ErrorOf([] { CloseChannel(); }), 0);
  EXPECT_EQ(kv::pc::LastFailureReason(), "file exists");
  EXPECT_FALSE(ChannelOpen());
  EXPECT_EQ(Get(p), "theirs\n");
  EXPECT_TRUE(Strays(dir_, {"new.cfg"}).empty());
}

TEST_F(FileTest, WhatIsAtAPathTellsANewFileFromAMissingFolder) {
  using kv::pc::AtPath;
  Put(Path("there.cfg"), "x\n");
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink(Path("gone.cfg").c_str(), Path("dangling").c_str()), 0);
  const struct {
    std::string path;
    AtPath at;
  } cases[] = {
      {Path("there.cfg"), AtPath::kSomething},
      {Path("sub"), AtPath::kSomething},  // the loader refuses a folder
      {Path("dangling"), AtPath::kSomething},
      {Path("there.cfg/x.cfg"), AtPath::kSomething},  // not a folder
      {Path("sub/"), AtPath::kSomething},             // no file's name
      {"", AtPath::kSomething},
      {Path("new.cfg"), AtPath::kNothing},
      {Path("sub/new.cfg"), AtPath::kNothing},
      {"kvtest-no-such-file-here.cfg", AtPath::kNothing},  // in "."
      {Path("nodir/new.cfg"), AtPath::kNoFolder},
      {Path("no/such/new.cfg"), AtPath::kNoFolder},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kv::pc::WhatIsAt(c.path), c.at) << c.path;
}

// In a set-group-ID folder a new file takes the folder's group: the saved
// file gets the old one's back, and its mode after that (a chown clears the
// set-id bits). What the saver cannot give keeps the old file itself.
TEST_F(FileTest, ASetGroupIdFolderLeavesTheFilesOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand files to others";
  constexpr gid_t kFolders = 1234, kOther = 4321;
  std::string shared = Path("shared");
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chown(shared.c_str(), 0, kFolders), 0);
  ASSERT_EQ(chmod(shared.c_str(), 02777), 0);
  struct Case {
    const char* what;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool byNobody;
  } cases[] = {
      {"nobody's own file", kNobody, kNobody, 0640, true},
      {"root's own file", 0, 0, 0644, false},
      {"another's file by root, set-id bits", kNobody, kNobody, 06755, false},
      {"another's file by nobody", 0, kNobody, 0664, true},
      {"a group nobody is not in", kNobody, kOther, 0660, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string p = shared + "/mail.cfg";
    Put(p, "old\r\n");
    ASSERT_EQ(chown(p.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod(p.c_str(), c.mode), 0);
    auto save = [&] { WriteDoc(p, {"new"}); };
    EXPECT_EQ(c.byNobody ? AsNobody(save) : ErrorOf(save), 0);
    struct stat st;
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.owner);
    EXPECT_EQ(st.st_gid, c.group);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(Get(p), "new\r\n");
    EXPECT_EQ(Strays(shared, {"mail.cfg"}), std::vector<std::string>{});
  }
}

TEST_F(FileTest, WritingThroughASymbolicLinkKeepsTheLink) {
  mkdir(Path("real").c_str(), 0755);
  Put(Path("real/mail.cfg"), "old\r\n");
  chmod(Path("real/mail.cfg").c_str(), 0600);
  fs::create_symlink("real/mail.cfg", Path("link.cfg"));
  fs::create_symlink("link.cfg", Path("link2.cfg"));
  WriteDoc(Path("link2.cfg"), {"new"});
  EXPECT_TRUE(fs::is_symlink(Path("link.cfg")));
  EXPECT_TRUE(fs::is_symlink(Path("link2.cfg")));
  EXPECT_EQ(Get(Path("real/mail.cfg")), "new\r\n");
  EXPECT_EQ(ModeOf(Path("real/mail.cfg")), 0600);
  EXPECT_TRUE(Strays(Path("real"), {"mail.cfg"}).empty());

  // A link to nothing yet creates its target.
  fs::create_symlink("real/fresh.cfg", Path("dangling.cfg"));
  WriteDoc(Path("dangling.cfg"), {"x"});
  EXPECT_EQ(Get(Path("real/fresh.cfg")), "x\r\n");
  EXPECT_TRUE(fs::is_symlink(Path("dangling.cfg")));
}

TEST_F(FileTest, SameBytesOnDiskComparesTheWholeFile) {
  const std::string big(200000, 'b');  // more than three chunks
  std::string lastDiffers = big, middleDiffers = big;
  lastDiffers.back() = 'x';
  middleDiffers[70000] = 'x';
  mkdir(Path("sub").c_str(), 0755);
  mkfifo(Path("fifo").c_str(), 0644);
  fs::create_symlink("same.cfg", Path("link.cfg"));
  fs::create_symlink("nothing.cfg", Path("dangling.cfg"));
  struct Case {
    const char* what;
    std::string onDisk;  // written to same.cfg
    std::string bytes;
    std::string name;
    bool same;
  } cases[] = {
      {"empty", "", "", "same.cfg", true},
      {"small", "a\r\nb\r\n", "a\r\nb\r\n", "same.cfg", true},
      {"large", big, big, "same.cfg", true},
      {"through a link", "a\r\n", "a\r\n", "link.cfg", true},
      {"last byte", big, lastDiffers, "same.cfg", false},
      {"in a later chunk", big, middleDiffers, "same.cfg", false},
      {"same size", "a\r\n", "b\r\n", "same.cfg", false},
      {"file longer", "a\r\n\r\n", "a\r\n", "same.cfg", false},
      {"file shorter", "a\r\n", "a\r\n\r\n", "same.cfg", false},
      {"missing", "", "", "missing.cfg", false},
      {"link to nothing", "", "", "dangling.cfg", false},
      {"directory", "", "", "sub", false},
      {"FIFO (never waited on)", "", "", "fifo", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put(Path("same.cfg"), c.onDisk);
    EXPECT_EQ(kv::pc::SameBytesOnDisk(Path(c.name), c.bytes), c.same);
    // The same bytes in pieces (as a save gives them): cut at the start, at
    // a chunk's edge and in the middle, an empty piece between.
    const std::string_view b = c.bytes;
    for (size_t cut : {size_t{0}, size_t{1}, size_t{65536}, b.size() / 2}) {
      const size_t at = std::min(cut, b.size());
      EXPECT_EQ(kv::pc::SameBytesOnDisk(Path(c.name),
                                        {b.substr(0, at), "", b.substr(at)}),
                c.same)
          << "cut at " << cut;
    }
  }
  // Files in memory are compared in place of the disk.
  std::map<std::string, std::string> files{{Path("same.cfg"), "m\r\n"}};
  kv::pc::UseMemoryFiles(&files);
  bool inMemory =
      kv::pc::SameBytesOnDisk(Path("same.cfg"), "m\r\n") &&
      kv::pc::SameBytesOnDisk(Path("same.cfg"),
                              std::vector<std::string_view>{"m", "", "\r\n"}) &&
      !kv::pc::SameBytesOnDisk(Path("same.cfg"),
                               std::vector<std::string_view>{"m", "\r"});
  bool onDisk =
      kv::pc::SameBytesOnDisk(Path("same.cfg"), Get(Path("same.cfg")));
  kv::pc::UseMemoryFiles(nullptr);
  EXPECT_TRUE(inMemory);
  EXPECT_FALSE(onDisk);
}

TEST_F(FileTest, AFailedWriteLeavesTheOldFileAsItWas) {
  std::string p = Path("mail.cfg");
  Put(p, "old\r\n");
  // Disk full at the write that commits.
  kv::pc::FailWritesWith(ENOSPC);
  EXPECT_EQ(ErrorOf([&] { WriteDoc(p, {"new"}); }), 61);
  EXPECT_FALSE(ChannelOpen());
  // ... and in the middle of a long document.
  kv::pc::OpenOutput(p);
  kv::pc::FailWritesWith(ENOSPC);
  EXPECT_EQ(ErrorOf([] {
              for (int i = 0; i < 2000; ++i)
                kv::pc::WriteLine(std::string(79, 'y'));
            }),
            61);
  EXPECT_FALSE(ChannelOpen());
  // An abandoned channel removes what it wrote.
  kv::pc::OpenOutput(p);
  kv::pc::WriteLine("half");
  AbandonChannel();
  EXPECT_EQ(Get(p), "old\r\n");
  EXPECT_TRUE(Strays(dir_, {"mail.cfg"}).empty());
}

TEST_F(FileTest, ReadOnlyFilesAndDirectoriesAreRefusedWith70) {
  // A read-only file in a writable directory: the new file could replace
  // it, but the user may not change it.
  std::string ro = Path("ro.cfg");
  Put(ro, "keep\r\n");
  chmod(ro.c_str(), 0444);
  GiveToNobody(ro);
  GiveToNobody(dir_);
  EXPECT_EQ(AsNobody([&] { WriteDoc(ro, {"new"}); }), 70);
  EXPECT_EQ(Get(ro), "keep\r\n");

  // A writable file in a read-only directory.
  mkdir(Path("locked").c_str(), 0755);
  std::string rw = Path("locked/rw.cfg");
  Put(rw, "keep\r\n");
  chmod(rw.c_str(), 0644);
  GiveToNobody(rw);
  GiveToNobody(Path("locked"));
  chmod(Path("locked").c_str(), 0555);
  EXPECT_EQ(AsNobody([&] { WriteDoc(rw, {"new"}); }), 70);
  EXPECT_EQ(Get(rw), "keep\r\n");
  EXPECT_TRUE(Strays(Path("locked"), {"rw.cfg"}).empty());
  EXPECT_TRUE(Strays(dir_, {"ro.cfg", "locked"}).empty());
}

TEST_F(FileTest, EmergencyCopiesNeverReplaceAFile) {
  std::string p = Path("mail.cfg");
  Put(p, "on disk\r\n");
  chmod(p.c_str(), 0640);
  std::string doc = "edited\r\n\r\n  x\r\n";
  std::string first = kv::pc::WriteEmergencyCopy(p, doc);
  std::string second = kv::pc::WriteEmergencyCopy(p, doc);
  EXPECT_EQ(first, p + ".save");
  EXPECT_EQ(second, p + ".save.1");
  EXPECT_EQ(Get(first), "edited\r\n\r\n  x\r\n");
  EXPECT_EQ(Get(second), Get(first));
  EXPECT_EQ(ModeOf(first), 0640);  // as the file, never wider
  EXPECT_EQ(Get(p), "on disk\r\n");
  // The owner may always read and write the copy; others no more than
  // the file allows.
  chmod(p.c_str(), 0404);
  EXPECT_EQ(ModeOf(kv::pc::WriteEmergencyCopy(p, doc)), 0604);
  EXPECT_EQ(ModeOf(kv::pc::WriteEmergencyCopy(Path("never-saved"), doc)), 0600);
}

TEST_F(FileTest, EmergencyCopyGoesHomeWhenTheDirectoryIsLocked) {
  mkdir(Path("locked").c_str(), 0755);
  mkdir(Path("home").c_str(), 0755);
  GiveToNobody(Path("home"));
  std::string p = Path("locked/mail.cfg");
  Put(p, "x\r\n");
  chmod(Path("locked").c_str(), 0555);
  std::string home = Path("home");
  // Named by the document's full path, "/" as "%".
  std::string away = fs::canonical(p).string() + ".save";
  std::replace(away.begin(), away.end(), '/', '%');
  int r = AsNobody([&] {
    setenv("HOME", home.c_str(), 1);
    if (kv::pc::WriteEmergencyCopy(p, "a\r\n") != home + "/" + away)
      kv::RaiseError(1);
  });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(Get(home + "/" + away), "a\r\n");
  EXPECT_FALSE(fs::exists(p + ".save"));
}

}  // namespace

// The fuzzers' files in memory: the channel reads and writes them, the disk
// is not touched.
TEST_F(FileTest, FilesInMemoryInPlaceOfTheDisk) {
  std::map<std::string, std::string> files{{Path("in"), "one\r\ntwo"}};
  kv::pc::UseMemoryFiles(&files);
  kv::pc::OpenInput(Path("in"));
  const std::string read = kv::pc::TakeInputBytes();
  kv::pc::CloseChannel();
  EXPECT_EQ(ErrorOf([&] { kv::pc::OpenInput(Path("missing")); }), 53);
  kv::pc::OpenOutput(Path("out"));
  kv::pc::WriteLine("saved");
  kv::pc::CloseChannel();
  kv::pc::OpenOutput(Path("dropped"));
  kv::pc::WriteLine("x");
  kv::pc::AbandonChannel();
  kv::pc::UseMemoryFiles(nullptr);
  EXPECT_EQ(read, "one\r\ntwo");
  EXPECT_EQ(files[Path("out")], "saved\r\n");
  EXPECT_EQ(files.count(Path("dropped")), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}
