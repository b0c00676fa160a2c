// What a user reads before the editor starts: kvedit --help on a terminal
// of the least size, and the man page as man shows it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "shell/shell.h"
#include "temp_folder.h"

namespace {

// The help is read on the 80 x 24 terminal kvedit needs: no line wraps,
// and it takes two screens at most, with the command line and the next
// prompt beside it.
TEST(Usage, HelpFitsTwoScreensOfTheLeastTerminal) {
  std::istringstream text(kv::UsageText());
  std::string line;
  int lines = 0;
  while (std::getline(text, line)) {
    ++lines;
    EXPECT_LE(line.size(), 80u) << "line " << lines << ": " << line;
    EXPECT_EQ(line.find('\t'), std::string::npos) << "line " << lines;
  }
  EXPECT_LE(lines, 2 * 24 - 2);
}

// groff's warnings (a table or a tag wider than the page, a glyph the
// device lacks, a bad request) are what a reader sees as a broken page;
// lintian reports them too. An ASCII locale renders without the UTF-8
// glyphs, so both are tried.
TEST(Usage, ManPageRendersWithoutWarnings) {
  if (std::system("command -v man >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "man is not installed";
  kvtest::TempFolder dir;
  ASSERT_TRUE(dir.Made());
  const std::string page = KVEDIT_SOURCE_DIR "/man/kvedit.1";
  for (const char* locale : {"C.UTF-8", "C"}) {
    const std::string out = dir.Path("out"), err = dir.Path("err");
    const std::string command = std::string("LC_ALL=") + locale +
                                " MANWIDTH=80 man --warnings -l '" + page +
                                "' >'" + out + "' 2>'" + err + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << locale;
    EXPECT_EQ(kvtest::Get(err), "") << locale;
    EXPECT_NE(kvtest::Get(out).find("KEYS"), std::string::npos) << locale;
  }
}

}  // namespace
