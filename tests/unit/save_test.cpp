// SaveVC: lines in, bytes out; every failure told as "Can't save the file"
// with the old file left as it was.
#include <sys/mount.h>
#include <sys/resource.h>

#include "document/document.h"
#include "document_fixture.h"
#include "editor/editor.h"
#include "platform/process/testhooks.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/text/encoding.h"

namespace {

using doctest::Get;
using doctest::Put;

using kvtest::Strays;
using namespace std::string_literals;

// A line of a made-up document: its content's bytes and its end.
struct Line {
  // May hold any bytes, NULs and lone CRs included. The end's bytes stay out of it, since Build
  // appends them.
  std::string content;
  kv::LineEnd end = kv::LineEnd::kCrLf;
};

// A document as if read from lead, the lines and tail, new lines ending by
// documentEnd.
void Build(kv::Document& doc, const std::vector<Line>& lines,
           kv::LineEnd documentEnd = kv::LineEnd::kCrLf,
           const std::string& lead = "", const std::string& tail = "") {
  // Lays the file image out and points one ref at each line. Without a lead, "a" with LF and "b"
  // with CRLF get offsets 0 and 2, and the tail starts at 5.
  std::string bytes = lead;
  std::vector<kv::LineRef> refs;
  for (const Line& l : lines) {
    kv::LineRef r;
    r.at = bytes.size();
    r.size = static_cast<uint32_t>(l.content.size());
    r.end = l.end;
    r.kind = kv::LineKind::kRead;
    refs.push_back(r);
    bytes += l.content;
    bytes += kv::EndBytes(l.end);
  }
  // Taken before the tail is appended, so it marks the byte just past the last line's end.
  const size_t tailAt = bytes.size();
  doc.Clear();
  doc.SetFile(bytes + tail, refs, lead.size(), tailAt, documentEnd);
}

// Fixture whose tests fill doc_ through Use or Build, save it with SaveVC, and then compare the
// file, the screen and the number of key waits.
class SaveTest : public doctest::DocumentTest {
 protected:
  void TearDown() override {
    // The injected write error is set outside the fixture's own state, so a test that armed it has
    // to have it lifted here before the next one runs.
    kv::pc::FailWritesWith(0);
    DocumentTest::TearDown();
  }
  kv::Document doc_;

  // Every line takes Line's default CRLF, the last one too: {"one", ""} becomes "one\r\n\r\n".
  void Use(const std::vector<std::string>& lines) {
    std::vector<Line> ls;
    for (const std::string& l : lines) ls.push_back({l});
    Build(doc_, ls);
  }
};

// What a save writes: the lead, each line's content and its own end, a line
// without an end but the last given the document's, fillers nobody typed on
// left out at the end, then the tail.
TEST_F(SaveTest, EachLineWithItsOwnEnd) {
  using kv::LineEnd;
  using kv::LineKind;
  const LineEnd N = LineEnd::kNone, LF = LineEnd::kLf, CRLF = LineEnd::kCrLf,
                CR = LineEnd::kCr;
  const std::string M(kv::pc::kUtf8Mark);
  struct Case {
    const char* what;
    std::function<void(kv::Document&)> make;
    std::string bytes;
  } cases[] = {
      {"no line", [](kv::Document& d) { Build(d, {}); }, ""},
      {"each end as read",
       [&](kv::Document& d) {
         Build(d, {{"a", LF}, {"b", CRLF}, {"c", CR}, {"d", N}});
       },
       "a\nb\r\nc\rd"},
      {"content as it is: blanks, tabs, NULs, CRs",
       [&](kv::Document& d) {
         // The s suffix keeps the NUL: a plain literal would be cut to "a" when turned into a
         // std::string.
         Build(d, {{"  x \t ", LF}, {"a\0b"s, LF}, {"c\rd", LF}, {"", LF}});
       },
       "  x \t \na\0b\nc\rd\n\n"s},
      {"a line without an end before the last gets the document's",
       [&](kv::Document& d) {
         Build(d, {{"a", LF}}, LF);
         d.Replace(1, 0, {d.Store("new", N, LineKind::kNew)});
       },
       "new\na\n"},
      {"the last line stays without an end",
       [&](kv::Document& d) {
         Build(d, {{"a", LF}, {"b", N}}, LF);
         d.SetRef(2, d.Store("b2", N, LineKind::kRead));
       },
       "a\nb2"},
      {"untouched fillers at the end are left out",
       [&](kv::Document& d) {
         Build(d, {{"a", CR}}, CR);
         d.Resize(5);
       },
       "a\r"},
      {"a filler before a written line ends as the document's lines",
       [&](kv::Document& d) {
         Build(d, {{"a", LF}}, LF);
         d.Resize(3);
         d.SetRef(3, d.Store("c", LF, LineKind::kNew));
       },
       "a\n\nc\n"},
      {"a filler typed on",
       [&](kv::Document& d) {
         Build(d, {{"a", CRLF}});
         d.Resize(3);
         d.SetRef(2, d.Store("x", N, LineKind::kFiller));
       },
       "a\r\nx\r\n"},
      {"the lead first, the tail last, around an edit",
       [&](kv::Document& d) {
         Build(d, {{"a", LF}, {"b", N}}, LF, M,
               "\x1a"
               "junk\n");
         d.SetRef(1, d.Store("A", LF, LineKind::kRead));
       },
       M + "A\nb\x1a"
           "junk\n"},
      {"a lead and a tail with every line cut",
       [&](kv::Document& d) {
         Build(d, {{"a", LF}}, LF, M, "\x1a");
         d.Replace(1, 1, {});
       },
       M + "\x1a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(doc_);
    EXPECT_EQ(kv::DocumentBytes(doc_), c.bytes);
    // Compared after the save to show that the saving notice has given back the screen under it.
    auto before = Screen();
    // -1 is the result of a save that is done; a failure that was told and acknowledged gives 0,
    // as the failure tests below check.
    EXPECT_EQ(kv::SaveVC(Path("mail.cfg"), doc_), -1);
    EXPECT_EQ(Get(Path("mail.cfg")), c.bytes);
    EXPECT_EQ(ChangeSince(before), "");
  }
  EXPECT_EQ(console_.waits, 0);
}

TEST_F(SaveTest, TheFileKeepsItsModeAndItsLink) {
  std::filesystem::create_directory(Path("real"));
  Put(Path("real/mail.cfg"), "old\r\n");
  chmod(Path("real/mail.cfg").c_str(), 0640);
  // The target is relative to the link's own folder. A save that renamed a new file over the path
  // itself would replace the link with a plain file.
  std::filesystem::create_symlink("real/mail.cfg", Path("mail.cfg"));
  Use({"new"});
  EXPECT_EQ(kv::SaveVC(Path("mail.cfg"), doc_), -1);
  EXPECT_TRUE(std::filesystem::is_symlink(Path("mail.cfg")));
  EXPECT_EQ(Get(Path("real/mail.cfg")), "new\r\n");
  struct stat st;
  ASSERT_EQ(stat(Path("real/mail.cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(Strays(Path("real"), {"mail.cfg"}).empty());
}

// A save of what the file already holds writes nothing: the file keeps its
// inode and its times, and the save counts as done, even where it could
// not be written.
TEST_F(SaveTest, TheBytesTheFileHoldsAreNotWrittenAgain) {
  // The change time is included because it also moves on a chmod or when the modification time is
  // set back, so a hidden rewrite would show.
  auto stampOf = [](const std::string& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return std::make_tuple(st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec,
                           st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  };
  std::string p = Path("mail.cfg");
  Put(p, "one\r\n\r\nthree\r\n");
  Use({"one", "", "three"});
  auto before = stampOf(p);
  auto screen = Screen();
  EXPECT_EQ(kv::SaveVC(p, doc_), -1);
  EXPECT_EQ(stampOf(p), before);
  EXPECT_EQ(ChangeSince(screen), "");
  EXPECT_EQ(console_.waits, 0);

  // A read-only file in a read-only folder already holding them.
  std::filesystem::create_directory(Path("locked"));
  std::string ro = Path("locked/ro.cfg");
  Put(ro, "one\r\n\r\nthree\r\n");
  chmod(ro.c_str(), 0444);
  chmod(Path("locked").c_str(), 0555);
  // Run as another user because root ignores the mode bits. doc_ still holds the same lines, so
  // success here means no write was needed.
  EXPECT_EQ(doctest::AsNobody([&] { return kv::SaveVC(ro, doc_) == -1; }), 1);

  // One byte different: written.
  Use({"one", "", "three!"});
  EXPECT_EQ(kv::SaveVC(p, doc_), -1);
  EXPECT_EQ(Get(p), "one\r\n\r\nthree!\r\n");
  // A new inode shows that the save put a new file in the old one's place instead of overwriting
  // it.
  EXPECT_NE(std::get<0>(stampOf(p)), std::get<0>(before));
  EXPECT_TRUE(Strays(dir_, {"mail.cfg", "locked"}).empty());
}

TEST_F(SaveTest, ADocumentAsReadComesBackByteForByte) {
  const std::string M(kv::pc::kUtf8Mark);
  // Awkward bytes on purpose: mixed ends, NULs, text after 0x1A, broken UTF-8, and 0x98, which
  // code page 1251 leaves unassigned.
  const struct {
    std::optional<kv::pc::Encoding> readAs;  // recognised when empty
    std::string bytes;
  } kCases[] = {
      {kv::pc::Encoding::kCp866,
       "; mail settings\r\n\r\n  indented\r\n=== Mail ===\r\n"
       "Name=\x8f\xe0\xa8\xa2\xa5\xe2\r\n" +
           std::string(80, '=') + "\r\n"},
      {kv::pc::Encoding::kCp866,
       "a\nb\r\nc\rd\n\tx\t\n\0\0\n  \n" + std::string(5000, 'w') + "\nlast"s},
      {kv::pc::Encoding::kCp866, "a\rb\r\rc"},
      {kv::pc::Encoding::kCp866,
       "a\r\nb\x1a"
       "after\n\0"s},
      {std::nullopt, M + "Key = \xD0\x96\n\xE2\x80\x94\n\x1a"},
      {kv::pc::Encoding::kUtf8, "broken \xD0 utf-8 \xFF\n"},
      {kv::pc::Encoding::kCp1251, "\x98\xC6\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes.substr(0, 40)));
    Put(Path("mail.cfg"), c.bytes);
    kv::TextArray sections(45, "");
    doc_.Clear();
    doc_.SetReadAs(c.readAs);
    ASSERT_EQ(kv::LoadVC(Path("mail.cfg"), doc_, sections), -1);
    // An unchanged document should match the file and write nothing. If loading had altered a
    // byte, this save would put it in the file and the comparison would fail.
    ASSERT_EQ(kv::SaveVC(Path("mail.cfg"), doc_), -1);
    EXPECT_EQ(Get(Path("mail.cfg")), c.bytes);
  }
}

TEST_F(SaveTest, FailuresAreToldAndLeaveTheOldFile) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string& dir)> setUp;  // the path
  } cases[] = {
      {"a directory as the target",
       [](const std::string& d) {
         std::filesystem::create_directory(d + "/dir.cfg");
         return d + "/dir.cfg";
       }},
      {"a missing directory",
       [](const std::string& d) { return d + "/nowhere/mail.cfg"; }},
      {"an empty path", [](const std::string&) { return std::string(); }},
      {"a name too long",
       [](const std::string& d) { return d + "/" + std::string(300, 'n'); }},
      {"a full disk",
       [](const std::string& d) {
         kv::pc::FailWritesWith(ENOSPC);
         return d + "/mail.cfg";
       }},
  };
  for (int rows : {25, 43}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " on " + std::to_string(rows));
      Put(Path("mail.cfg"), "old\r\n");
      Use({"new", "lines"});
      UseRows(rows);
      std::string path = c.setUp(dir_);
      // For the empty path rfind gives npos, and npos + 1 wraps to 0, so the name is empty and
      // substr does not throw.
      std::string name = path.substr(path.rfind('/') + 1);
      // No key yet: the notice waits over the saving notice.
      EXPECT_THROW(kv::SaveVC(path, doc_), kv::ScriptEnd);
      // The exception cut the wait short, so the notices are still on the screen to be looked at.
      EXPECT_TRUE(ScreenHas("Can't save the file"));
      // (a long name is shortened to its end)
      EXPECT_TRUE(ScreenHas(
          name.substr(name.size() - std::min<size_t>(10, name.size()))));
      // The notice is centred by rows: its text is on row 8 of 25 and on row 17 of 43.
      EXPECT_EQ(Row((rows - 25) / 2 + 8).substr(32, 15), "Saving the file");
      EXPECT_FALSE(kv::pc::ChannelOpen());

      // Safe to repeat: create_directory on an existing directory only returns false.
      c.setUp(dir_);
      UseRows(rows);
      auto before = Screen();
      // Queued before the save, so the notice's wait finds a key and SaveVC returns 0 instead of
      // throwing.
      PressEnter();
      EXPECT_EQ(kv::SaveVC(path, doc_), 0);
      EXPECT_EQ(ChangeSince(before), "");
      EXPECT_EQ(Get(Path("mail.cfg")), "old\r\n");
      EXPECT_EQ(doc_.UBound(), 2);
      EXPECT_EQ(doc_.Content(1), "new");
      auto strays = Strays(dir_, {"mail.cfg", "dir.cfg"});
      // strays[0] is evaluated only when the check fails, and then the list has an entry.
      EXPECT_TRUE(strays.empty()) << strays[0];
    }
  }
}

TEST_F(SaveTest, ReadOnlyFilesAndDirectoriesCannotBeSaved) {
  // A read-only file in a directory the user may write.
  Put(Path("ro.cfg"), "old\r\n");
  chmod(Path("ro.cfg").c_str(), 0444);
  doctest::GiveToNobody(Path("ro.cfg"));
  // Owning the folder, the user could replace the read-only file by a rename. The save must refuse
  // all the same.
  doctest::GiveToNobody(dir_);
  // A writable file in a directory the user may not write.
  std::filesystem::create_directory(Path("locked"));
  Put(Path("locked/rw.cfg"), "old\r\n");
  doctest::GiveToNobody(Path("locked/rw.cfg"));
  // Set after the file is put there. The file itself could be written in place, but nothing can be
  // created beside it.
  chmod(Path("locked").c_str(), 0555);

  Use({"new"});
  for (std::string path : {Path("ro.cfg"), Path("locked/rw.cfg")}) {
    SCOPED_TRACE(path);
    // The outcome comes back as a number: 1 for a failure told on the screen, 2 for an end without
    // the message, 3 for a save that returned.
    int r = doctest::AsNobody([&] {
      try {
        kv::SaveVC(path, doc_);
      } catch (const kv::ScriptEnd&) {
        return ScreenHas("Can't save the file") ? 1 : 2;
      }
      return 3;
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Get(path), "old\r\n");
  }
  EXPECT_TRUE(Strays(dir_, {"ro.cfg", "locked"}).empty());
  EXPECT_TRUE(Strays(Path("locked"), {"rw.cfg"}).empty());
}

TEST_F(SaveTest, ARealFullDiskLeavesTheOldFile) {
  std::string disk = Path("disk");
  std::filesystem::create_directory(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no small tmpfs can be mounted here (needs root)";
  Put(disk + "/mail.cfg", "old\r\n");
  // 1000 lines of 79 characters plus CRLF exceed the 65 536 bytes the disk holds.
  Use(std::vector<std::string>(1000, std::string(79, 'f')));  // 81 000 bytes
  PressEnter();
  int result = kv::SaveVC(disk + "/mail.cfg", doc_);
  // File and folder are read before umount, because the contents of a tmpfs vanish with it.
  std::string kept = Get(disk + "/mail.cfg");
  auto strays = Strays(disk, {"mail.cfg"});
  umount(disk.c_str());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(console_.waits, 1);
  EXPECT_EQ(kept, "old\r\n");
  EXPECT_TRUE(strays.empty());
}

// Past the file-size limit (ulimit -f) the write fails with EFBIG instead of
// SIGXFSZ ending the program halfway through a save: told like any other
// failure, the old file as it was, nothing left beside it.
TEST_F(SaveTest, TheFileSizeLimitIsASaveFailure) {
  Put(Path("mail.cfg"), "old\r\n");
  Use(std::vector<std::string>(200, std::string(79, 'x')));
  // The limit is set in a child because a lowered hard limit cannot be raised again without
  // privilege and would hamper the tests that follow.
  pid_t pid = fork();
  if (pid == 0) {
    // The document takes 200 * 81 = 16 200 bytes, so the write crosses 4096 partway.
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    kv::pc::IgnoreFileSizeLimit();
    PressEnter();
    int r = kv::SaveVC(Path("mail.cfg"), doc_);
    // Expectations failing in the child would not reach the parent, so both checks travel in the
    // exit status. _exit also skips the exit handlers inherited from the test program.
    _exit(r == 0 && console_.waits == 1 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure was not told";
  EXPECT_EQ(Get(Path("mail.cfg")), "old\r\n");
  // Compared with an empty list, not just tested for emptiness, so a failure prints the names left
  // behind.
  EXPECT_EQ(Strays(dir_, {"mail.cfg"}), std::vector<std::string>{});
}

}  // namespace
