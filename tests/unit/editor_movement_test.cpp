// The editor's entry and its movement keys, at the window's edges.
#include <gtest/gtest.h>

#include <cstring>

#include "editor_harness.h"

namespace {

using edtest::EditorRun;

struct MoveCase {
  const char* what;
  int rows;   // screen rows
  int lines;  // document lines before padding
  const char* keys;
  int top, row, count;
};

// H is 23 on 25 rows and 48 on 50 rows; pages move by H - 1.
const MoveCase kMoves[] = {
    {"up on line 1", 25, 50, "<Up>", 1, 1, 50},
    {"down to the last row", 25, 50, "<Down*22>", 1, 23, 50},
    {"down past the last row scrolls", 25, 50, "<Down*30>", 9, 23, 50},
    {"down on the last line", 25, 30, "<Down*40>", 8, 23, 30},
    {"down in a padded document", 25, 5, "<Down*40>", 1, 23, 23},
    {"up past the first row scrolls", 25, 50, "<Down*30><Up*25>", 6, 1, 50},
    {"page down", 25, 50, "<PgDn>", 23, 23, 50},
    {"page down to the end", 25, 50, "<PgDn><PgDn>", 28, 23, 50},
    {"page down at the end", 25, 50, "<PgDn*3>", 28, 23, 50},
    {"page down with all in view", 25, 23, "<Down*4><PgDn>", 1, 5, 23},
    {"page up", 25, 50, "<PgDn><PgDn><PgUp>", 6, 1, 50},
    {"page up to the top", 25, 50, "<PgDn><PgUp>", 1, 1, 50},
    {"page up at the top keeps the row", 25, 50, "<Down*5><PgUp>", 1, 6, 50},
    {"ctrl+end", 25, 50, "<Ctrl-End>", 28, 23, 50},
    {"ctrl+end at the end keeps the row", 25, 50, "<Ctrl-End><Up*3><Ctrl-End>",
     28, 20, 50},
    {"ctrl+home", 25, 50, "<Ctrl-End><Ctrl-Home>", 1, 1, 50},
    {"ctrl+home at the top keeps the row", 25, 50, "<Down*9><Ctrl-Home>", 1, 10,
     50},
    {"50 rows: page down", 50, 100, "<PgDn>", 48, 48, 100},
    {"50 rows: down past the last row", 50, 100, "<Down*50>", 4, 48, 100},
    {"50 rows: ctrl+end", 50, 100, "<Ctrl-End>", 53, 48, 100},
    {"50 rows: padded to 48", 50, 3, "<Ctrl-End><PgDn>", 1, 1, 48},
};

TEST(EditorMovement, KeysAtTheWindowsEdges) {
  for (const auto& m : kMoves) {
    SCOPED_TRACE(m.what);
    EditorRun run(m.rows);
    run.Numbered(m.lines);
    std::string shown;
    run.onPass = [&](const kv::edit::EditState& st) {
      if (shown.empty()) shown = edtest::WindowMismatch(st);
      EXPECT_EQ(st.BottomLine, st.TopLine + kv::ScreenRows - 3);
    };
    EXPECT_FALSE(run.Run(std::string(m.keys) + "<F12>"));
    EXPECT_EQ(run.Last().top, m.top);
    EXPECT_EQ(run.Last().row, m.row);
    EXPECT_EQ(run.Last().count, m.count);
    EXPECT_EQ(kv::TextLines.UBound(), m.count);
    EXPECT_FALSE(run.Last().modified);
    EXPECT_EQ(shown, "");
    // The cursor waits in the field on the current row; the title bar
    // shows the line number.
    int r, c;
    kv::pc::GetCursor(r, c);
    EXPECT_EQ(r, m.row + 1);
    EXPECT_TRUE(kv::pc::CursorVisible());
    std::string number = " " + std::to_string(run.Last().line()) + "    ";
    EXPECT_EQ(EditorRun::ScreenText(1, 46, 5), number.substr(0, 5));
  }
}

TEST(EditorMovement, EntryScreen) {
  EditorRun run;
  run.Document({"alpha = 1 ; first", "; all comment", "beta"});
  kv::SetPoolSize(345678 + kv::PoolSize() - kv::FreeMemory());
  EXPECT_FALSE(run.Run(""));
  EXPECT_EQ(EditorRun::ScreenText(1, 1, 14), "Edit: mail.cfg");
  EXPECT_EQ(EditorRun::ScreenText(1, 42, 32),
            "Line 1     Col 1    345.678 Free");
  EXPECT_EQ(EditorRun::ScreenText(25, 10, 5), "     ");  // no sections
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(kv::pc::ReadAttr(1, c), 48) << c;
  // Padded with blank lines to the window's height.
  EXPECT_EQ(kv::TextLines.UBound(), 23);
  EXPECT_EQ(EditorRun::ScreenText(2, 1, 17), "alpha = 1 ; first");
  EXPECT_EQ(kv::pc::ReadAttr(2, 10), 30);
  EXPECT_EQ(kv::pc::ReadAttr(2, 11), 27);
  EXPECT_EQ(kv::pc::ReadAttr(2, 80), 27);
  EXPECT_EQ(kv::pc::ReadAttr(3, 1), 27);
  EXPECT_EQ(kv::pc::ReadAttr(4, 80), 30);
  EXPECT_EQ(kv::pc::ReadAttr(24, 1), 30);
}

// The title bar fits any name: a path too long for columns 1-38 gives its
// start to "...", the file's own name stays whole where it fits, and the
// "*" and the Line and Col fields keep their columns.
TEST(EditorMovement, TheTitleBarFitsAnyName) {
  const std::string p40 = std::string(31, 'p') + "/mail.cfg";
  const std::string p200 = std::string(191, 'p') + "/mail.cfg";
  const std::string n70 = std::string(70, 'n') + ".cfg";
  struct Case {
    std::string path, shown;
  } cases[] = {
      {std::string(11, 'p') + "/mail.cfg",
       "Edit: " + std::string(11, 'p') + "/mail.cfg" + std::string(12, ' ')},
      {p40, "Edit: ..." + p40.substr(p40.size() - 29)},
      {std::string(61, 'p') + "/mail.cfg",
       "Edit: ..." + std::string(20, 'p') + "/mail.cfg"},
      {p200, "Edit: ..." + p200.substr(p200.size() - 29)},
      // A name longer than the field keeps its end.
      {"dir/" + n70, "Edit: ..." + n70.substr(n70.size() - 29)},
  };
  for (const auto& c : cases) {
    for (bool changed : {false, true}) {
      SCOPED_TRACE(c.path + (changed ? " *" : ""));
      EditorRun run;
      run.Numbered(30);
      EXPECT_FALSE(run.Run(changed ? "\"x\"<F12>" : "<F12>", c.path));
      EXPECT_EQ(EditorRun::ScreenText(1, 1, 38), c.shown);
      EXPECT_EQ(EditorRun::ScreenText(1, 39, 1), changed ? "*" : " ");
      EXPECT_EQ(EditorRun::ScreenText(1, 42, 5), "Line ");
      EXPECT_EQ(EditorRun::ScreenText(1, 53, 3), "Col");
      EXPECT_EQ(EditorRun::ScreenText(2, 1, 6), changed ? "xline " : "line 1");
    }
  }
}

// Every digit of the line number shows; the Col field moves right only
// when the line field needs its columns.
TEST(EditorMovement, LineNumbersShowEveryDigit) {
  const struct {
    int lines;
    const char* number;
    int colLabel;
  } cases[] = {{12345, " 12345", 53}, {123456, " 123456", 54}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    EditorRun run;
    run.Numbered(c.lines);
    EXPECT_FALSE(run.Run("<Ctrl-End><F12>"));
    EXPECT_EQ(EditorRun::ScreenText(1, 46, static_cast<int>(strlen(c.number))),
              c.number);
    EXPECT_EQ(EditorRun::ScreenText(1, 42, 4), "Line");
    EXPECT_EQ(EditorRun::ScreenText(1, c.colLabel, 3), "Col");
  }
}

// A column figure with more digits than its field holds pulls the "*",
// Line and Col left into the name field; the free memory figure keeps its
// columns and the blank before it.
TEST(EditorMovement, ColumnFiguresOfAnyLengthLeaveTheFreeFieldAlone) {
  const struct {
    int lines, length;  // the last line is `length` long, then typed on
    int pull;
    const char* figure;
  } cases[] = {{30, 9997, 0, " 9999"},
               {30, 99998, 2, " 100000"},
               {123456, 997, 0, " 999"},
               {123456, 998, 1, " 1000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.figure);
    std::vector<std::string> lines(c.lines - 1, "a = 1");
    lines.push_back(std::string(c.length, 'w'));
    EditorRun run;
    run.Document(lines);
    EXPECT_FALSE(run.Run("<Ctrl-End>\"x\"<End><F12>"));
    const int label = (c.lines > 99999 ? 54 : 53) - c.pull;
    EXPECT_EQ(EditorRun::ScreenText(1, 39 - c.pull, 1), "*");
    EXPECT_EQ(EditorRun::ScreenText(1, 42 - c.pull, 4), "Line");
    EXPECT_EQ(EditorRun::ScreenText(1, label, 3), "Col");
    EXPECT_EQ(
        EditorRun::ScreenText(1, label + 3, static_cast<int>(strlen(c.figure))),
        c.figure);
    EXPECT_EQ(EditorRun::ScreenText(1, 61, 1), " ");
    EXPECT_EQ(EditorRun::ScreenText(1, 68, 6), "K Free");
    EXPECT_EQ(EditorRun::ScreenText(1, 1, 6), "Edit: ");
  }
}

TEST(EditorMovement, ColumnIsKeptAcrossLinesAndClampedByShortOnes) {
  EditorRun run;
  run.Document(
      {std::string(60, 'a'), std::string(10, 'b'), std::string(70, 'c')});
  EXPECT_FALSE(run.Run("<Right*59><Down><Down><F12>"));
  EXPECT_EQ(run.Last().line(), 3);
  EXPECT_EQ(run.Last().column, 11);
  int r, c;
  kv::pc::GetCursor(r, c);
  EXPECT_EQ(c, 11);
  EXPECT_EQ(EditorRun::ScreenText(1, 56, 3), " 11");
}

}  // namespace
