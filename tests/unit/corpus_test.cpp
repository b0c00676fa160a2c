// Real configuration files load, and saving one changes only what a save is
// meant to change: tabs, trailing blanks, columns past 80 and line ends.
#include "document/document.h"
#include "document_fixture.h"
#include "platform/cp866.h"

namespace {

namespace fs = std::filesystem;

// The corpus lies beside the repository (../shared/corpus).
fs::path CorpusDir() {
  return fs::path(KVEDIT_SOURCE_DIR).parent_path() / "shared" / "corpus";
}

// What a save of the file must hold, worked out here from the bytes by the
// plainest rules: CR LF ends lines; a file without CR is one line.
std::string ExpectedSave(const std::string& bytes, int& lineCount) {
  std::vector<std::string> lines;
  if (bytes.find('\r') == std::string::npos) {
    if (!bytes.empty()) lines.push_back(bytes);
  } else {
    size_t at = 0;
    while (at < bytes.size()) {
      size_t end = bytes.find("\r\n", at);
      if (end == std::string::npos) end = bytes.size();
      lines.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
  }
  std::string out;
  for (const std::string& raw : lines) {
    std::string line;
    for (char c : raw)
      line += c == '\t' ? std::string(8, ' ') : std::string(1, c);
    line = line.substr(0, 80);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\r\n";
  }
  lineCount = static_cast<int>(lines.size());
  return out;
}

class CorpusTest : public doctest::DocumentTest {};

TEST_F(CorpusTest, EachFileLoadsAndSavesAsTheRulesSay) {
  if (!fs::is_directory(CorpusDir()))
    GTEST_SKIP() << "no corpus at " << CorpusDir();
  int files = 0;
  for (const auto& entry : fs::directory_iterator(CorpusDir())) {
    std::string name = entry.path().filename().string();
    if (name == "SOURCES.md") continue;
    SCOPED_TRACE(name);
    ++files;
    std::string bytes = doctest::Get(entry.path().string());
    // The plain rules above hold for these files: no lone CR or LF in a file
    // with CR LF ends, no NUL and no Ctrl+Z.
    bool crlf = bytes.find('\r') != std::string::npos;
    bool plain = true;
    for (size_t i = 0; i < bytes.size(); ++i) {
      char c = bytes[i];
      if (c == '\0' || c == '\x1a' ||
          (crlf && c == '\r' &&
           (i + 1 == bytes.size() || bytes[i + 1] != '\n')) ||
          (crlf && c == '\n' && (i == 0 || bytes[i - 1] != '\r')))
        plain = false;
    }
    ASSERT_TRUE(plain) << "the rules of ExpectedSave do not cover it";
    int count = 0;
    std::string expected = ExpectedSave(bytes, count);

    kv::TextArray lines(80, std::string(80, ' '));
    kv::TextArray sections(45, "");
    lines.Dim(1);
    ASSERT_EQ(kv::LoadVC(entry.path().string(), lines, sections), -1);
    EXPECT_EQ(lines.UBound(), count);
    std::string copy = Path(name);
    ASSERT_EQ(kv::SaveVC(copy, lines), -1);
    EXPECT_TRUE(doctest::Get(copy) == expected);

    // Saving what was saved changes nothing more. (Expanded tabs can take
    // a file past the loader's limit: mc.1.ru grows to 131 200 bytes.)
    if (expected.size() > 131072) continue;
    kv::TextArray again(80, std::string(80, ' '));
    again.Dim(1);
    ASSERT_EQ(kv::LoadVC(copy, again, sections), -1);
    ASSERT_EQ(kv::SaveVC(copy, again), -1);
    EXPECT_TRUE(doctest::Get(copy) == expected);
  }
  EXPECT_GE(files, 1);
}

TEST_F(CorpusTest, TheHeadersOfARealFileBecomeSections) {
  fs::path file = CorpusDir() / "mc-event-README.ru";
  if (!fs::exists(file)) GTEST_SKIP() << "no corpus file " << file;
  kv::TextArray lines(80, std::string(80, ' '));
  kv::TextArray sections(45, "");
  lines.Dim(1);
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
