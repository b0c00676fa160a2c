// Real configuration files load by their own line ends, and saving one
// that nobody edited gives its bytes back.
#include "document/document.h"
#include "editor/editor.h"
#include "document_fixture.h"
#include "platform/cp866.h"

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
    std::string copy = Path(name);
    ASSERT_EQ(kv::SaveVC(copy, lines), -1);
    EXPECT_TRUE(doctest::Get(copy) == bytes);
  }
  EXPECT_EQ(files, 8);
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
