// Section jumps, the placement rule and the F7 search of the editor.
#include <gtest/gtest.h>

#include "editor_harness.h"

namespace {

using edtest::EditorRun;

std::vector<std::string> NumberedLines(int n) {
  std::vector<std::string> l;
  for (int i = 1; i <= n; ++i) l.push_back("line " + std::to_string(i));
  return l;
}

TEST(EditorSections, LineNumberIsReadFromPastTheEntrysName) {
  EXPECT_EQ(kv::SectionLineNumber(std::string(40, 'n') + "   12"), 12);
  EXPECT_EQ(kv::SectionLineNumber(std::string(40, 'n') + "12345"), 12345);
  // More lines than five digits hold: the field widens.
  EXPECT_EQ(kv::SectionLineNumber(kv::SectionEntry("n", 1234567)), 1234567);
  // A name ending in digits does not leak into the number.
  EXPECT_EQ(kv::SectionLineNumber(std::string(39, 'n') + "9    7"), 7);
}

struct SectionCase {
  const char* what;
  int rows;
  const char* keys;
  int top, row;
};

// Sections at lines 4, 20 and 35 of a 40-line document (H = 23, or 41 on 43
// rows): a header among the last H lines puts the window on the last H.
const SectionCase kSections[] = {
    {"esc in the list at start", 25, "<Esc>", 1, 1},
    {"first section", 25, "<Enter>", 4, 1},
    {"a header among the last H lines", 25, "<Down><Enter>", 18, 3},
    {"the last section", 25, "<Down*2><Enter>", 18, 18},
    {"F2 reopens on the entry last under the bar", 25,
     "<Down*2><Esc><F2><Enter>", 18, 18},
    {"F2 cancelled keeps the window", 25, "<Enter><Down*3><F2><Esc>", 4, 4},
    {"43 rows, last section", 43, "<Down*2><Enter>", 1, 35},
};

TEST(EditorSections, ListAtStartAndOnF2) {
  for (const auto& s : kSections) {
    SCOPED_TRACE(s.what);
    EditorRun run(s.rows);
    run.Document(NumberedLines(40),
                 {{"First", 4}, {"Second", 20}, {"Third", 35}});
    std::string shown;
    run.onPass = [&](const kv::edit::EditState& st) {
      if (shown.empty()) shown = edtest::WindowMismatch(st);
    };
    EXPECT_FALSE(run.Run(std::string(s.keys) + "<F12>"));
    EXPECT_EQ(run.Last().top, s.top);
    EXPECT_EQ(run.Last().row, s.row);
    EXPECT_EQ(EditorRun::ScreenText(s.rows, 10, 5), "Sect.");
    EXPECT_EQ(shown, "");
  }
}

// Jumps go to the numbers as loaded, whatever editing did since.
TEST(EditorSections, HeaderBeyondTheEndPutsTheCursorOnTheLastLine) {
  EditorRun run;
  run.Document(NumberedLines(30), {{"First", 4}, {"Gone", 30}});
  EXPECT_FALSE(run.Run("<Esc><Ctrl-Y*5><F2><Down><Enter><F12>"));
  EXPECT_EQ(run.Last().count, 25);
  EXPECT_EQ(run.Last().line(), 25);
  EXPECT_EQ(run.Last().row, 23);
}

TEST(EditorSections, OneSectionOffersNoList) {
  EditorRun run;
  run.Document(NumberedLines(30), {{"Only", 4}});
  EXPECT_FALSE(run.Run("<F2><Down><F12>"));
  EXPECT_EQ(run.Last().line(), 2);  // F2 did nothing, Down moved
  EXPECT_EQ(EditorRun::ScreenText(25, 10, 5), "     ");
}

// The list box with its shadow stays on the screen on every height.
TEST(EditorSections, ListFitsTheScreen) {
  for (int rows : {25, 43, 50}) {
    SCOPED_TRACE(rows);
    EditorRun run(rows);
    std::vector<std::pair<std::string, int>> many;
    for (int i = 1; i <= 60; ++i) many.push_back({"S" + std::to_string(i), i});
    run.Document(NumberedLines(100), many);
    // The keys run out while the list waits: the screen shows it.
    EXPECT_FALSE(run.Run(""));
    int top = 3 + (rows - 25) / 3;
    int shown = std::min(rows - 12, rows - 7 - top);
    // The last entry row and the frame under it; the shadow on the row below.
    EXPECT_EQ(EditorRun::ScreenText(top + 4 + shown, 16, 3),
              "S" + std::to_string(shown));
    EXPECT_EQ(kv::pc::ReadAttr(top + shown + 7, 14), 8);
    EXPECT_LE(top + shown + 7, rows);
  }
}

struct SearchCase {
  const char* what;
  std::vector<std::string> doc;
  const char* keys;
  int line, column;
};

const SearchCase kSearches[] = {
    {"found below",
     {"alpha", "beta", "gamma beta"},
     "<F7>\"beta\"<Enter>",
     2,
     1},
    {"enter alone repeats",
     {"alpha", "beta", "gamma beta"},
     "<F7>\"beta\"<Enter><F7><Enter>",
     3,
     7},
    {"wraps to the top",
     {"alpha", "beta", "gamma beta"},
     "<F7>\"beta\"<Enter><F7><Enter><F7><Enter>",
     2,
     1},
    {"own line last, its first match",
     {"xx key yy key"},
     "<End><F7>\"key\"<Enter>",
     1,
     4},
    {"latin in another case",
     {"", "Node = 2:5020/1"},
     "<F7>\"NODE\"<Enter>",
     2,
     1},
    {"cyrillic in another case",
     {"", "ключ = Привет"},
     "<F7>\"пРИВЕТ\"<Enter>",
     2,
     8},
    {"leading blanks count", {"a  b", "ab"}, "<F7>\" b\"<Enter>", 1, 3},
    {"not found keeps the column",
     {"abcdef"},
     "<End><F7>\"zzz\"<Enter><Enter>",
     1,
     7},
    {"cancelled prompt", {"abc", "zzz"}, "<F7>\"zzz\"<Esc>", 1, 1},
    {"empty text", {"abc", "zzz"}, "<F7><Enter>", 1, 1},
};

TEST(EditorSearch, FindsWrapsAndRefuses) {
  for (const auto& s : kSearches) {
    SCOPED_TRACE(s.what);
    EditorRun run;
    run.Document(s.doc);
    EXPECT_FALSE(run.Run(std::string(s.keys) + "<F12>"));
    EXPECT_EQ(run.Last().line(), s.line);
    EXPECT_EQ(run.Last().column, s.column);
    EXPECT_FALSE(run.Last().modified);
  }
}

TEST(EditorSearch, MatchAmongTheLastLinesShowsTheLastWindow) {
  EditorRun run;
  run.Document(NumberedLines(30));
  EXPECT_FALSE(run.Run("<F7>\"line 29\"<Enter><F12>"));
  EXPECT_EQ(run.Last().top, 8);
  EXPECT_EQ(run.Last().row, 22);
  EXPECT_EQ(kv::SearchText, U"line 29");
}

TEST(EditorSearch, NotFoundPutsTheScreenBack) {
  EditorRun run;
  run.Document(NumberedLines(30));
  std::vector<std::vector<uint8_t>> screens;
  run.onPass = [&](const kv::edit::EditState&) {  // rows 2 on
    screens.emplace_back(kv::pc::VideoMemory().begin() + 160,
                         kv::pc::VideoMemory().end());
  };
  EXPECT_FALSE(run.Run("<Down*3><F7>\"nowhere\"<Enter><Enter><F12>"));
  ASSERT_GE(screens.size(), 3u);
  // The screen after the search is the screen before it.
  EXPECT_TRUE(screens[screens.size() - 2] == screens[screens.size() - 3]);
  EXPECT_EQ(run.Last().line(), 4);
}

}  // namespace
