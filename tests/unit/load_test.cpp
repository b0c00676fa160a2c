// Reading a file: bytes in, whole lines with their own ends and the section
// index out (ReadDocument), and LoadVC's notices over it.
#include <sys/resource.h>

#include <optional>

#include "document/document.h"
#include "document_fixture.h"
#include "editor/editor.h"
#include "editor_harness.h"
#include "first_difference.h"
#include "platform/encoding.h"

namespace {

using namespace std::string_literals;
using doctest::Get;
using doctest::Put;
using kv::LineEnd;
using kv::pc::Encoding;

std::string Pad(const std::string& s, size_t w) {
  std::string out = s.substr(0, w);
  out.resize(w, ' ');
  return out;
}

// A section entry made here by hand: the name in 40 columns, the line
// number right-aligned in five (more when it needs them).
std::string Entry(const std::string& name, int line) {
  std::string n = std::to_string(line);
  return Pad(name, 40) + std::string(n.size() < 5 ? 5 - n.size() : 0, ' ') + n;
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

// A line as the tests expect it: its content's bytes and its end.
struct Line {
  std::string content;
  LineEnd end;
  bool operator==(const Line&) const = default;
};
void PrintTo(const Line& l, std::ostream* os) {
  static const char* const kEnds[] = {"none", "LF", "CR LF", "CR"};
  *os << ::testing::PrintToString(l.content) << "+"
      << kEnds[static_cast<int>(l.end)];
}

std::vector<Line> LinesOf(const kv::Document& doc) {
  std::vector<Line> out;
  for (int i = 1; i <= doc.UBound(); ++i)
    out.push_back({std::string(doc.Content(i)), doc.End(i)});
  return out;
}

class LoadTest : public doctest::DocumentTest {
 protected:
  kv::Document doc_;
  kv::TextArray sections_{45, ""};

  // The shell's document and sections before a load: none.
  int Load(const std::string& path) {
    doc_.Clear();
    sections_.Dim(0);
    return kv::LoadVC(path, doc_, sections_);
  }
  int LoadBytes(const std::string& bytes) {
    Put(Path("mail.cfg"), bytes);
    return Load(Path("mail.cfg"));
  }
  std::vector<std::string> Sections() const {
    std::vector<std::string> out;
    for (int i = 1; i <= sections_.UBound(); ++i) out.push_back(sections_[i]);
    return out;
  }
};

TEST_F(LoadTest, BytesBecomeLinesWithTheirOwnEnds) {
  using L = std::vector<Line>;
  const LineEnd N = LineEnd::kNone, LF = LineEnd::kLf, CRLF = LineEnd::kCrLf,
                CR = LineEnd::kCr;
  const std::string M(kv::pc::kUtf8Mark);
  const std::string long10k = std::string(10000, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    L lines;
    LineEnd documentEnd;  // the end lines the user adds get
    std::string lead = "", tail = "";
    std::optional<Encoding> readAs = Encoding::kCp866;  // recognised if none
  } cases[] = {
      {"empty", "", {}, CRLF},
      {"LF ends lines", "a\nb\n", {{"a", LF}, {"b", LF}}, LF},
      {"CR LF ends lines", "a\r\nb\r\n", {{"a", CRLF}, {"b", CRLF}}, CRLF},
      {"the last line without an end", "a\nb", {{"a", LF}, {"b", N}}, LF},
      {"only a LF", "\n", {{"", LF}}, LF},
      {"one CR LF among LFs",
       "a\nb\r\nc\n",
       {{"a", LF}, {"b", CRLF}, {"c", LF}},
       LF},
      {"a tie of CR LF and LF", "a\r\nb\n", {{"a", CRLF}, {"b", LF}}, CRLF},
      {"a lone CR beside LFs stays in its line",
       "a\rb\nc\n",
       {{"a\rb", LF}, {"c", LF}},
       LF},
      {"a CR at the end of a file with a LF",
       "a\nb\r",
       {{"a", LF}, {"b\r", N}},
       LF},
      {"CR CR LF", "a\r\r\nb", {{"a\r", CRLF}, {"b", N}}, CRLF},
      {"no LF: every CR ends a line",
       "a\rb\r\rc",
       {{"a", CR}, {"b", CR}, {"", CR}, {"c", N}},
       CR},
      {"only a CR", "\r", {{"", CR}}, CR},
      {"NULs are characters of their line",
       "a\0b\r\n\0c\0"s,
       {{"a\0b"s, CRLF}, {"\0c\0"s, N}},
       CRLF},
      {"tabs and blanks stay",
       "\tx\t= 1 \t \n  \n",
       {{"\tx\t= 1 \t ", LF}, {"  ", LF}},
       LF},
      {"a Ctrl+Z ends the text",
       "a\r\nb\x1a"
       "c\r\nd\r\n",
       {{"a", CRLF}, {"b", N}},
       CRLF,
       "",
       "\x1a"
       "c\r\nd\r\n"},
      {"a Ctrl+Z after a line end", "a\n\x1a", {{"a", LF}}, LF, "", "\x1a"},
      {"a Ctrl+Z first",
       "\x1a"
       "a\nb\n",
       {},
       CRLF,
       "",
       "\x1a"
       "a\nb\n"},
      {"the CR rule looks at the text only",
       "a\rb\x1a\n",
       {{"a", CR}, {"b", N}},
       CR,
       "",
       "\x1a\n"},
      {"a line of 10 000 columns",
       long10k + "\n" + long10k,
       {{long10k, LF}, {long10k, N}},
       LF},
      {"a UTF-8 mark is the lead",
       M + "a\nb\n",
       {{"a", LF}, {"b", LF}},
       LF,
       M,
       "",
       std::nullopt},
      {"only a mark", M, {}, CRLF, M, "", Encoding::kUtf8},
      {"a mark and a Ctrl+Z",
       M + "a\x1a",
       {{"a", N}},
       CRLF,
       M,
       "\x1a",
       Encoding::kUtf8},
      {"a mark in code page 866 is text", M + "a\n", {{M + "a", LF}}, LF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put(Path("mail.cfg"), c.bytes);
    doc_.Clear();
    doc_.SetReadAs(c.readAs);
    sections_.Dim(0);
    ASSERT_EQ(kv::LoadVC(Path("mail.cfg"), doc_, sections_), -1);
    EXPECT_EQ(LinesOf(doc_), c.lines);
    EXPECT_EQ(doc_.DocumentEnd(), c.documentEnd);
    EXPECT_EQ(doc_.Lead(), c.lead);
    EXPECT_EQ(doc_.Tail(), c.tail);
    EXPECT_EQ(sections_.UBound(), 0);
    for (int i = 1; i <= doc_.UBound(); ++i)
      EXPECT_EQ(doc_.Kind(i), kv::LineKind::kRead) << "line " << i;
    // Untouched, the document is the file's bytes.
    EXPECT_EQ(kv::DocumentBytes(doc_), c.bytes);
  }
}

TEST_F(LoadTest, AFileWithoutAHeaderLeavesTheCallersSections) {
  sections_.Dim(1);
  sections_[1] = "given";
  for (const std::string& bytes : {""s, Doc({"a", "b", "c", "d", "e"})}) {
    Put(Path("plain.cfg"), bytes);
    EXPECT_EQ(kv::LoadVC(Path("plain.cfg"), doc_, sections_), -1);
    EXPECT_EQ(sections_.UBound(), 1);
    EXPECT_EQ(sections_[1], "given");
  }
  EXPECT_EQ(doc_.UBound(), 5);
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
      {"a 50-character name is cut to 40",
       AfterThree({"=== " + fifty + " ==="}),
       {Entry(fifty, 4)}},
      {"the first marker counts",
       AfterThree({"x=== a === === b ===z"}),
       {Entry("a", 4)}},
      {"ends at column 80",
       AfterThree({std::string(70, ' ') + "=== ab ==="}),
       {Entry("ab", 4)}},
      {"the closing marker past column 80",
       AfterThree({std::string(71, ' ') + "=== ab ==="}),
       {Entry("ab", 4)}},
      {"the whole header past column 200",
       AfterThree({std::string(200, '-') + "=== far ==="}),
       {Entry("far", 4)}},
      {"no closing marker on the line", AfterThree({"=== open", " === x"}), {}},
      {"a marker in a lone-CR line of a LF file",
       "one\ntwo\nthree\n=== a\r ===\n",
       {Entry("a\r", 4)}},
      {"no header after a Ctrl+Z",
       AfterThree({"x"}) + "\x1a=== Tail ===\r\n",
       {}},
      {"a tab in the name shows as blanks to its stop",
       AfterThree({"=== a\tb ===", "=== \t ==="}),
       {Entry("a       b", 4), Entry(std::string(8, ' '), 5)}},
      {"a tab is not the marker's blank",
       AfterThree({"===\t===", "===\tx ==="}),
       {}},
      {"lines ended by CRs",
       "1\r2\r3\r=== Mail ===\r=== News ===\r",
       {Entry("Mail", 4), Entry("News", 5)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(LoadBytes(c.bytes), -1);
    EXPECT_EQ(Sections(), c.sections);
    for (const auto& e : Sections()) EXPECT_EQ(e.size(), 45u);
  }
}

// The name is shown in code page 866 whatever the file's encoding.
TEST_F(LoadTest, HeaderNamesInEachEncoding) {
  const std::string name = kv::pc::Cp866OfUtf8("Почта");
  for (Encoding e : {Encoding::kCp866, Encoding::kUtf8, Encoding::kKoi8r,
                     Encoding::kCp1251}) {
    SCOPED_TRACE(kv::pc::EncodingName(e));
    Put(Path("mail.cfg"),
        kv::pc::Encode(e, AfterThree({"=== " + name + " ===", "x"})));
    doc_.Clear();
    doc_.SetReadAs(e);
    sections_.Dim(0);
    ASSERT_EQ(kv::LoadVC(Path("mail.cfg"), doc_, sections_), -1);
    EXPECT_EQ(Sections(), std::vector<std::string>{Entry(name, 4)});
  }
  // A character code page 866 lacks shows as the black square.
  Put(Path("mail.cfg"), AfterThree({"=== a\u2014b ==="}));
  doc_.Clear();
  doc_.SetReadAs(Encoding::kUtf8);
  ASSERT_EQ(kv::LoadVC(Path("mail.cfg"), doc_, sections_), -1);
  EXPECT_EQ(Sections(),
            std::vector<std::string>{Entry(
                "a"s + static_cast<char>(kv::pc::kPlaceholder) + "b", 4)});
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

// The old limits are gone: more than 131 072 bytes and 32 767 lines load,
// the section numbers widen past five digits.
TEST_F(LoadTest, NoLimitButMemory) {
  std::string big = std::string(200000, 'x') + "\r\n";
  ASSERT_EQ(LoadBytes(big), -1);
  EXPECT_EQ(doc_.UBound(), 1);
  EXPECT_EQ(doc_.Content(1).size(), 200000u);

  std::string many(123455, '\n');
  many += "=== Last ===\n";
  ASSERT_EQ(LoadBytes(many), -1);
  EXPECT_EQ(doc_.UBound(), 123456);
  EXPECT_EQ(Sections(), std::vector<std::string>{Entry("Last", 123456)});
  EXPECT_EQ(Sections()[0].size(), 46u);
  EXPECT_EQ(kv::SectionLineNumber(Sections()[0]), 123456);
}

// A configuration of about size bytes: comments, sections, keys, tabs,
// Cyrillic letters and now and then a line of a few thousand columns.
std::string Configuration(size_t size) {
  std::string out, line;
  for (int i = 0; out.size() < size; ++i) {
    switch (i % 9) {
      case 0:
        line = "=== Section " + std::to_string(i) + " ===";
        break;
      case 1:
        line =
            "; " + kv::pc::Cp866OfUtf8("Настройки узла ") + std::to_string(i);
        break;
      case 4:
        line = "\tKey" + std::to_string(i) + "\t= value\t; note";
        break;
      case 7:
        line = std::string(i % 5000, 'w');
        break;
      default:
        line = "Name" + std::to_string(i) + " = " + std::string(i % 70, 'v');
    }
    out += line + "\r\n";
  }
  return out;
}

// Files past the old limits open, edit and save: the first and last lines
// edited, every other byte as it was.
TEST_F(LoadTest, LargeFilesOpenEditAndSave) {
  for (size_t size : {size_t{195} * 1024, size_t{5} << 20}) {
    SCOPED_TRACE(size);
    const std::string bytes = Configuration(size);
    Put(Path("big.cfg"), bytes);
    edtest::EditorRun run;
    kv::TextLines.Clear();
    kv::SectionList.Dim(0);
    ASSERT_EQ(kv::LoadVC(Path("big.cfg"), kv::TextLines, kv::SectionList), -1);
    ASSERT_GT(kv::SectionList.UBound(), 1);
    EXPECT_TRUE(
        run.Run("<Esc><Ctrl-End><Home>\"Q\"<Ctrl-Home><Home>\"Z\"<Esc><Enter>",
                Path("big.cfg")));
    const size_t last = bytes.rfind("\r\n", bytes.size() - 3) + 2;
    const std::string d = kvtest::FirstDifference(
        Get(Path("big.cfg")),
        "Z" + bytes.substr(0, last) + "Q" + bytes.substr(last));
    EXPECT_TRUE(d.empty()) << d;
  }
}

// A failure shows its notice over the reading notice and waits; after Enter
// the screen is as it was and the result is 0.
struct Failure {
  const char* what;
  std::function<std::string(const std::string& dir)> setUp;  // the path
  std::string notice;
};

TEST_F(LoadTest, FailuresAreToldAndTheScreenPutBack) {
  Failure cases[] = {
      {"missing file",
       [](const std::string& d) { return (d + "/missing.cfg"); },
       "Can't read the file"},
      {"a directory",
       [](const std::string& d) {
         mkdir((d + "/dir.cfg").c_str(), 0755);
         return (d + "/dir.cfg");
       },
       "Can't read the file"},
      {"missing directory",
       [](const std::string& d) { return (d + "/nowhere/mail.cfg"); },
       "Can't read the file"},
      {"empty path", [](const std::string&) { return std::string(); },
       "Can't read the file"},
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
      EXPECT_EQ(doc_.UBound(), 0);
    }
  }
}

// The document layer draws nothing: it raises the error number, the screen
// untouched and no file left open.
TEST_F(LoadTest, ReadDocumentRaisesTheErrorNumber) {
  mkdir(Path("dir.cfg").c_str(), 0755);
  const struct {
    std::string path;
    int number;
  } kCases[] = {{Path("missing.cfg"), kv::err::kFileNotFound},
                {Path("nowhere/mail.cfg"), kv::err::kPathNotFound},
                {Path("dir.cfg"), kv::err::kPathFileAccess}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    auto before = Screen();
    EXPECT_EQ(
        doctest::ErrorOf([&] { kv::ReadDocument(c.path, doc_, sections_); }),
        c.number);
    EXPECT_EQ(ChangeSince(before), "");
    kv::pc::AbandonChannel();
  }
  EXPECT_EQ(console_.waits, 0);
}

// The pool bounds what editing adds, not the file as read: a document of
// any size loads into a small pool, but fewer than 32 768 bytes left over
// for editing is refused.
TEST_F(LoadTest, TooLittleFreeMemoryAfterLoadingIsRefused) {
  Put(Path("mail.cfg"), std::string(300000, 'x') + "\r\n" + Doc({"b", "c"}));
  const long used = kv::PoolSize() - kv::FreeMemory();
  kv::SetPoolSize(used + 32767);
  // No key yet: the notice waits.
  EXPECT_THROW(Load(Path("mail.cfg")), kv::ScriptEnd);
  EXPECT_TRUE(ScreenHas("mail.cfg"));
  EXPECT_TRUE(ScreenHas("Not enough memory for"));
  PressEnter();
  EXPECT_EQ(Load(Path("mail.cfg")), 0);
  kv::SetPoolSize(used + 32768);
  EXPECT_EQ(Load(Path("mail.cfg")), -1);
  EXPECT_EQ(doc_.UBound(), 3);
  EXPECT_EQ(kv::FreeMemory(), 32768);
}

#if defined(__SANITIZE_ADDRESS__)
#define KV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ASAN 1
#endif
#endif

// Real memory running out while reading is the same notice, and the
// program goes on.
TEST_F(LoadTest, RealMemoryExhaustionIsToldAndTheProgramGoesOn) {
#ifdef KV_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more than any limit";
#endif
  const std::string path = Path("huge.cfg");
  {
    std::string chunk = std::string(1023, 'h') + "\n";
    std::ofstream f(path, std::ios::binary);
    for (int i = 0; i < 64 * 1024; ++i) f << chunk;  // 64 MiB
  }
  pid_t pid = fork();
  if (pid == 0) {
    rlimit lim{};
    // What the process has mapped now, and 16 MiB more: the file cannot
    // be held.
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    lim.rlim_cur = lim.rlim_max =
        static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (16 << 20);
    setrlimit(RLIMIT_AS, &lim);
    int r = 1;
    try {
      Load(path);  // no key yet: the notice waits
    } catch (const kv::ScriptEnd&) {
      r = ScreenHas("huge.cfg") && ScreenHas("Not enough memory for") ? 0 : 2;
    }
    PressEnter();
    if (r == 0 && Load(path) != 0) r = 3;
    // Still able to load a small one afterwards.
    Put(Path("small.cfg"), "a\n");
    if (r == 0 && (Load(Path("small.cfg")) != -1 || doc_.UBound() != 1)) r = 4;
    _exit(r);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::filesystem::remove(path);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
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
      kv::LoadVC(path, doc_, sections_);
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

}  // namespace
