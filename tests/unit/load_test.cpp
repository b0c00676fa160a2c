// LoadVC: bytes in, lines and sections out; failures told in their notice.
#include <sys/resource.h>

#include "document/document.h"
#include "document_fixture.h"

namespace {

using namespace std::string_literals;
using doctest::Get;
using doctest::Put;

std::string Pad(const std::string& s, size_t w) {
  std::string out = s.substr(0, w);
  out.resize(w, ' ');
  return out;
}

// A section entry made here by hand: the name in 40 columns, the line
// number right-aligned in five.
std::string Entry(const std::string& name, int line) {
  std::string n = std::to_string(line);
  return Pad(name, 40) + std::string(5 - n.size(), ' ') + n;
}

// Lines ended by CR LF.
std::string Doc(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// Three lines that never open a section, then the lines given.
std::string AfterThree(const std::vector<std::string>& lines) {
  std::vector<std::string> all = {"one", "two", "three"};
  all.insert(all.end(), lines.begin(), lines.end());
  return Doc(all);
}

class LoadTest : public doctest::DocumentTest {
 protected:
  kv::TextArray lines_{80, std::string(80, ' ')};
  kv::TextArray sections_{45, ""};

  // The shell's arrays before a load: lines 0..1, sections 0..0.
  int Load(const std::string& path) {
    lines_.Dim(1);
    sections_.Dim(0);
    return kv::LoadVC(path, lines_, sections_);
  }
  int LoadBytes(const std::string& bytes) {
    Put(Path("mail.cfg"), bytes);
    return Load(Path("mail.cfg"));
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int i = 1; i <= lines_.UBound(); ++i) out.push_back(lines_[i]);
    return out;
  }
  std::vector<std::string> Sections() const {
    std::vector<std::string> out;
    for (int i = 1; i <= sections_.UBound(); ++i) out.push_back(sections_[i]);
    return out;
  }
};

TEST_F(LoadTest, BytesBecomeEightyColumnLines) {
  using L = std::vector<std::string>;
  std::string a72(72, 'a'), a77(77, 'a'), a80(80, 'a');
  struct Case {
    const char* what;
    std::string bytes;
    L lines;
  } cases[] = {
      {"only CR", "\r", {""}},
      {"LF only: LF ends lines", "a\nb\n", {"a", "b"}},
      {"LF beside a CR: one line", "a\nb\r", {"a\nb"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"NUL dropped", "a\0b\r\n\0c"s, {"ab", "c"}},
      {"Ctrl+Z ends the file",
       "a\r\nb\x1a"
       "c\r\nd\r\n",
       {"a", "b"}},
      {"100 columns",
       std::string(80, 'x') + std::string(20, 'y'),
       {std::string(80, 'x')}},
      {"tab in column 1", "\tx", {"        x"}},
      {"tab inside", "a\tb", {"a        b"}},
      {"tab in column 73", a72 + "\tx", {a72 + "        "}},
      {"tab in column 78", a77 + "\tb", {a77 + "   "}},
      {"tab past column 80", a80 + "\tb", {a80}},
      {"blanks kept", "  x  \r\n", {"  x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(LoadBytes(c.bytes), -1);
    L want;
    for (const auto& l : c.lines) want.push_back(Pad(l, 80));
    EXPECT_EQ(Lines(), want);
    EXPECT_EQ(sections_.UBound(), 0);
  }
}

TEST_F(LoadTest, AnEmptyFileLeavesTheCallersArrays) {
  Put(Path("empty.cfg"), "");
  lines_.Dim(1);
  lines_[1] = "given";
  sections_.Dim(1);
  sections_[1] = "given too";
  EXPECT_EQ(kv::LoadVC(Path("empty.cfg"), lines_, sections_), -1);
  EXPECT_EQ(lines_.UBound(), 1);
  EXPECT_EQ(lines_[1], "given");
  EXPECT_EQ(sections_.UBound(), 1);
  EXPECT_EQ(sections_[1], "given too");

  // A document without a header leaves the sections too.
  Put(Path("plain.cfg"), Doc({"a", "b", "c", "d", "e"}));
  EXPECT_EQ(kv::LoadVC(Path("plain.cfg"), lines_, sections_), -1);
  EXPECT_EQ(lines_.UBound(), 5);
  EXPECT_EQ(sections_.UBound(), 1);
}

TEST_F(LoadTest, HeadersFromTheFourthLineOpenSections) {
  using S = std::vector<std::string>;
  std::string fifty(50, 'N');
  struct Case {
    const char* what;
    std::string bytes;
    S sections;
  } cases[] = {
      {"line 3 is no header", Doc({"a", "b", "=== Mail ===", "c"}), {}},
      {"line 4 is", AfterThree({"=== Mail ==="}), {Entry("Mail", 4)}},
      {"=== ===", AfterThree({"=== ==="}), {}},
      {"===  ===", AfterThree({"===  ==="}), {}},
      {"===   ===: a blank", AfterThree({"===   ==="}), {Entry(" ", 4)}},
      {"=== x ===", AfterThree({"=== x ==="}), {Entry("x", 4)}},
      {"blanks stay in the name",
       AfterThree({"===  Mail  ==="}),
       {Entry(" Mail ", 4)}},
      {"behind a comment mark",
       AfterThree({"a", "b", "c", "d", "e", "f", "; === Old ==="}),
       {Entry("Old", 10)}},
      {"a 50-character name",
       AfterThree({"=== " + fifty + " ==="}),
       {Entry(fifty, 4)}},
      {"the first marker counts",
       AfterThree({"x=== a === === b ===z"}),
       {Entry("a", 4)}},
      {"ends at column 80",
       AfterThree({std::string(70, ' ') + "=== ab ==="}),
       {Entry("ab", 4)}},
      {"cut at column 80",
       AfterThree({std::string(71, ' ') + "=== ab ==="}),
       {}},
      {"tabs count as blanks",
       AfterThree({"===\t==="}),
       {Entry(std::string(6, ' '), 4)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(LoadBytes(c.bytes), -1);
    EXPECT_EQ(Sections(), c.sections);
    for (const auto& e : Sections()) EXPECT_EQ(e.size(), 45u);
  }
}

TEST_F(LoadTest, ALastSectionNamedEndIsNotListed) {
  using S = std::vector<std::string>;
  struct Case {
    std::vector<std::string> lines;
    S sections;
  } cases[] = {
      {{"=== Mail ===", "=== Legend ==="}, {Entry("Mail", 4)}},
      {{"=== Mail ===", "=== end of file ==="}, {Entry("Mail", 4)}},
      {{"=== End ==="}, {Entry("End", 4)}},
      {{"=== End ===", "=== Mail ==="}, {Entry("End", 4), Entry("Mail", 5)}},
      {{"=== A ===", "=== END ===", "=== B ===", "=== fEnDer ==="},
       {Entry("A", 4), Entry("END", 5), Entry("B", 6)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.back());
    ASSERT_EQ(LoadBytes(AfterThree(c.lines)), -1);
    EXPECT_EQ(Sections(), c.sections);
  }
}

TEST_F(LoadTest, TheLengthAndLineLimits) {
  // 131 072 bytes load.
  std::string max = std::string(131070, 'x') + "\r\n";
  ASSERT_EQ(LoadBytes(max), -1);
  EXPECT_EQ(lines_.UBound(), 1);

  // 32 767 lines load, the last header numbered 32767.
  std::string many;
  for (int i = 1; i < 32767; ++i) many += "\r\n";
  many += "=== Last ===\r\n";
  ASSERT_EQ(LoadBytes(many), -1);
  EXPECT_EQ(lines_.UBound(), 32767);
  EXPECT_EQ(Sections(), std::vector<std::string>{Entry("Last", 32767)});
}

// A failure shows its notice over the reading notice and waits; after Enter
// the screen is as it was and the result is 0.
struct Failure {
  const char* what;
  std::function<std::string(const std::string& dir)> setUp;  // the path
  std::string notice;
  bool noLineRead;
};

TEST_F(LoadTest, FailuresAreToldAndTheScreenPutBack) {
  Failure cases[] = {
      {"131 073 bytes",
       [](const std::string& d) {
         Put((d + "/big.cfg"), std::string(131073, 'x'));
         return (d + "/big.cfg");
       },
       "is too large for Edit.", true},
      {"32 768 lines",
       [](const std::string& d) {
         std::string s;
         for (int i = 0; i < 32768; ++i) s += "\r\n";
         Put((d + "/long.cfg"), s);
         return (d + "/long.cfg");
       },
       "is too large for Edit.", false},
      {"missing file",
       [](const std::string& d) { return (d + "/missing.cfg"); },
       "Can't read the file", true},
      {"a directory",
       [](const std::string& d) {
         mkdir((d + "/dir.cfg").c_str(), 0755);
         return (d + "/dir.cfg");
       },
       "Can't read the file", true},
      {"missing directory",
       [](const std::string& d) { return (d + "/nowhere/mail.cfg"); },
       "Can't read the file", true},
      {"empty path", [](const std::string&) { return std::string(); },
       "Can't read the file", true},
  };
  for (int rows : {25, 50}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " on " + std::to_string(rows));
      UseRows(rows);
      std::string path = c.setUp(dir_);
      std::string name = path.substr(path.rfind('/') + 1);
      // No key yet: the notice waits.
      EXPECT_THROW(Load(path), kv::ScriptEnd);
      EXPECT_TRUE(ScreenHas(c.notice));
      EXPECT_TRUE(ScreenHas(name));
      EXPECT_EQ(Row((rows - 25) / 2 + 8).substr(32, 16), "Reading the file");
      EXPECT_FALSE(kv::pc::ChannelOpen());
      UseRows(rows);
      auto before = Screen();
      PressEnter();
      EXPECT_EQ(Load(path), 0);
      EXPECT_EQ(ChangeSince(before), "");
      if (c.noLineRead) {
        EXPECT_EQ(lines_.UBound(), 1);
        EXPECT_EQ(lines_[1], std::string(80, ' '));
      }
    }
  }
}

TEST_F(LoadTest, TooLittleFreeMemoryAfterLoadingIsTooLarge) {
  Put(Path("mail.cfg"), Doc({"a", "b", "c"}));
  lines_.Dim(1);
  sections_.Dim(0);
  // After the load 32 767 bytes would be left.
  kv::SetPoolSize(kv::PoolSize() - kv::FreeMemory() + 2 * 80 + 32767);
  PressEnter();
  EXPECT_EQ(kv::LoadVC(Path("mail.cfg"), lines_, sections_), 0);
  EXPECT_EQ(console_.waits, 1);
  kv::SetPoolSize(kv::PoolSize() + 1);
  EXPECT_EQ(Load(Path("mail.cfg")), -1);
}

TEST_F(LoadTest, AnUnreadableFileCannotBeRead) {
  Put(Path("secret.cfg"), "x\r\n");
  chmod(Path("secret.cfg").c_str(), 0200);
  int r = doctest::AsNobody([this] {
    try {
      Load(Path("secret.cfg"));
    } catch (const kv::ScriptEnd&) {
      return ScreenHas("Can't read the file") ? 1 : 2;
    }
    return 3;
  });
  EXPECT_EQ(r, 1);
}

TEST_F(LoadTest, AnyOtherFailureEndsWithTheFaultReport) {
  std::string path = Path("mail.cfg");
  Put(path, "x\r\n");
  lines_.Dim(1);
  std::string want = "Error # 67 in LoadVC function";
  // No file may be opened: error 67, too many files, is in neither group.
  // (The child only calls free functions once no file can be opened.)
  pid_t pid = fork();
  if (pid == 0) {
    rlimit lim = {16, 16};
    setrlimit(RLIMIT_NOFILE, &lim);
    while (open("/dev/null", O_RDONLY) >= 0) {
    }
    int r = 3;
    try {
      kv::LoadVC(path, lines_, sections_);
    } catch (const kv::ProgramExit& e) {
      r = 1;
      for (size_t c = 0; c < want.size(); ++c)
        if (kv::pc::ReadChar(1, static_cast<int>(c) + 1) != want[c]) r = 2;
      if (e.status != 0) r = 2;
    }
    _exit(r);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(ExpandTabs, EachTabIsEightBlanksThenCutToTheLength) {
  EXPECT_EQ(kv::ExpandTabsVC("a\tb"), "a  ");
  EXPECT_EQ(kv::ExpandTabsVC("\t\t"), "  ");
  EXPECT_EQ(kv::ExpandTabsVC("ab"), "ab");
  EXPECT_EQ(kv::ExpandTabsVC(std::string(10, '\t')), std::string(10, ' '));
}

}  // namespace
