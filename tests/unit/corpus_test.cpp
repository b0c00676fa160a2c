// Real configuration files load by their own line ends, and saving one
// that nobody edited gives its bytes back.
#include "document/document.h"
#include "document_fixture.h"
#include "editor/editor.h"
#include "platform/cp866.h"
#include "platform/encoding.h"

#include <cstdlib>
#include <optional>

namespace {

namespace fs = std::filesystem;

// The copies in the repository (tests/corpus; SOURCES.md says whence).
fs::path CorpusDir() {
  return fs::path(KVEDIT_SOURCE_DIR) / "tests" / "corpus";
}

// The lines the file holds by the plainest rules: each LF ends one, or
// each CR in a file without LF; a last line may go without an end.
int LineCount(const std::string& bytes) {
  const char end = bytes.find('\n') == std::string::npos ? '\r' : '\n';
  int n = 0;
  for (size_t at = 0; at < bytes.size(); ++n) {
    size_t e = bytes.find(end, at);
    at = e == std::string::npos ? bytes.size() : e + 1;
  }
  return n;
}

// Each line ends as the file's lines do (the corpus files hold one kind of
// end each), the last perhaps without one; no line keeps an end byte.
std::string EndsDiffer(const kv::Document& doc, const std::string& bytes) {
  const kv::LineEnd want = bytes.find("\r\n") != std::string::npos
                               ? kv::LineEnd::kCrLf
                               : kv::LineEnd::kLf;
  for (int i = 1; i <= doc.UBound(); ++i) {
    const bool last = i == doc.UBound();
    if (doc.End(i) != want && !(last && doc.End(i) == kv::LineEnd::kNone))
      return "line " + std::to_string(i) + " ends otherwise";
    if (doc.Content(i).find_first_of("\r\n") != std::string_view::npos)
      return "line " + std::to_string(i) + " holds an end byte";
  }
  return "";
}

class CorpusTest : public doctest::DocumentTest {};

TEST_F(CorpusTest, EachFileLoadsByItsLineEndsAndSavesAsItWas) {
  ASSERT_TRUE(fs::is_directory(CorpusDir())) << CorpusDir();
  int files = 0;
  for (const auto& entry : fs::directory_iterator(CorpusDir())) {
    std::string name = entry.path().filename().string();
    if (name == "SOURCES.md") continue;
    SCOPED_TRACE(name);
    ++files;
    std::string bytes = doctest::Get(entry.path().string());
    kv::Document lines;
    kv::TextArray sections(45, "");
    ASSERT_EQ(kv::LoadVC(entry.path().string(), lines, sections), -1);
    EXPECT_EQ(lines.UBound(), LineCount(bytes));
    EXPECT_EQ(EndsDiffer(lines, bytes), "");
    std::string copy = Path(name);
    ASSERT_EQ(kv::SaveVC(copy, lines), -1);
    EXPECT_TRUE(doctest::Get(copy) == bytes);
  }
  EXPECT_EQ(files, 8);
}

// The Cyrillic files in UTF-8, KOI8-R and CP1251 (made with iconv at the
// test's start: the corpus holds code page 866 only) are recognised, load
// by their ends and save as they were.
TEST_F(CorpusTest, EachCyrillicFileInEachEncodingSavesAsItWas) {
  const struct {
    const char* iconvName;
    kv::pc::Encoding e;
  } kEncodings[] = {{"UTF-8", kv::pc::Encoding::kUtf8},
                    {"KOI8-R", kv::pc::Encoding::kKoi8r},
                    {"CP1251", kv::pc::Encoding::kCp1251}};
  for (const char* name : {"stamp.ru", "FDSETUP.DEF", "Russian.isl",
                           "mc-event-README.ru", "mc.1.ru"}) {
    for (const auto& e : kEncodings) {
      SCOPED_TRACE(std::string(name) + " in " + e.iconvName);
      const std::string copy = Path(name);
      const std::string command =
          "iconv -f CP866 -t " + std::string(e.iconvName) + " '" +
          (CorpusDir() / name).string() + "' > '" + copy + "'";
      ASSERT_EQ(std::system(command.c_str()), 0);
      const std::string bytes = doctest::Get(copy);
      kv::Document lines;
      lines.SetReadAs(std::nullopt);
      kv::TextArray sections(45, "");
      ASSERT_EQ(kv::LoadVC(copy, lines, sections), -1);
      EXPECT_EQ(lines.Encoding(), e.e);
      EXPECT_EQ(lines.UBound(), LineCount(bytes));
      EXPECT_EQ(EndsDiffer(lines, bytes), "");
      ASSERT_EQ(kv::SaveVC(copy, lines), -1);
      EXPECT_TRUE(doctest::Get(copy) == bytes);
    }
  }
}

TEST_F(CorpusTest, TheHeadersOfARealFileBecomeSections) {
  fs::path file = CorpusDir() / "mc-event-README.ru";
  kv::Document lines;
  kv::TextArray sections(45, "");
  ASSERT_EQ(kv::LoadVC(file.string(), lines, sections), -1);
  ASSERT_EQ(sections.UBound(), 3);
  auto cp = kv::pc::Cp866OfUtf8;
  EXPECT_EQ(sections[1].substr(0, 13), cp("Использование"));
  EXPECT_EQ(sections[1].substr(40), "   17");
  // A name longer than 40 columns is cut.
  EXPECT_EQ(sections[2].substr(0, 40),
            cp("Передача параметров в обработчики событи"));
  EXPECT_EQ(sections[2].substr(40), "   81");
  EXPECT_EQ(sections[3].substr(0, 14), cp("Логгирование  "));
  EXPECT_EQ(sections[3].substr(40), "  105");
}

}  // namespace
