// The editor's line commands and when the document counts as modified.
#include <gtest/gtest.h>

#include "editor_harness.h"

namespace {

using edtest::EditorRun;

// Plays key scripts on an EditorRun over a document built in memory, then compares the text, the
// cursor, the modified flag and parts of the screen with what is expected. A table holds the
// commands that fit one pattern, and its test walks it with a fresh run for each row. The tests
// after it take what a row can't express: leaving the editor, the window's position, two runs in a
// row, and colours. Run gives false when the keys run out while the editor is still open, and true
// when the editor returned.
struct CommandCase {
  const char* what;
  std::vector<std::string> doc;
  const char* keys;
  // Compared through EditorRun::Line, which drops trailing blanks, so a row can't tell "a" from "a
  // ".
  std::vector<std::string> want;  // lines 1.. of the result (the rest blank)
  // Both count from 1. The line may lie past the given text, since a short document is filled up
  // to the window with blank lines.
  int line, column;               // where the cursor ends
  int beeps = 0;
  bool modified = true;
};

// The distinct tail shows whether the last columns were lost or moved: after <Right*69> the cursor
// is on column 70, so a split keeps 69 x's and moves the 11 characters "x0123456789".
const std::string k80 = std::string(70, 'x') + "0123456789";

// Rows that stop at the column expect no beep and a modified document; one that expects no change
// must spell out the beeps too.
const CommandCase kCommands[] = {
    {"enter on column 1 opens a line above",
     {"abc", "def"},
     "<Enter>",
     {"", "abc", "def"},
     2,
     1},
    {"enter after the text opens a line below",
     {"abc", "def"},
     "<End><Enter>",
     {"abc", "", "def"},
     2,
     1},
    {"enter on column 80 of a full line opens below",
     {k80, "def"},
     "<End><Enter>",
     {k80, "", "def"},
     2,
     1},
    {"enter inside the text splits",
     {"abcdef", "ghi"},
     "<Right*3><Enter>",
     {"abc", "def", "ghi"},
     2,
     1},
    {"split of a full line moves column 80 along",
     {k80},
     "<Right*69><Enter>",
     {std::string(69, 'x'), "x0123456789"},
     2,
     1},
    {"enter on an empty line opens above",
     {"", "a"},
     "<Enter>",
     {"", "", "a"},
     2,
     1},
    {"del after the text joins",
     {"abc", "def", "g"},
     "<End><Del>",
     {"abcdef", "g"},
     1,
     4},
    // Del on a character deletes it only; only Del past the text joins.
    {"del on the last character deletes it only",
     {"abc", "def"},
     "<Right*2><Del>",
     {"ab", "def"},
     1,
     3},
    {"del on an empty line removes it",
     {"a", "", "b"},
     "<Down><Del>",
     {"a", "b"},
     2,
     1},
    {"del past a blank joins after the blank",
     {"a ", "c"},
     "<End><Del>",
     {"a c"},
     1,
     3},
    {"a join longer than 80 is made",
     {std::string(50, 'a'), std::string(40, 'b')},
     "<End><Del>",
     {std::string(50, 'a') + std::string(40, 'b')},
     1,
     51},
    {"del on the last character of a long line",
     {std::string(50, 'a') + "z", std::string(40, 'b')},
     "<Right*50><Del>",
     {std::string(50, 'a'), std::string(40, 'b')},
     1,
     51},
    {"join of exactly 80",
     {std::string(50, 'a'), std::string(30, 'b')},
     "<End><Del>",
     {std::string(50, 'a') + std::string(30, 'b')},
     1,
     51},
    {"del at the end of the last line",
     {"a"},
     "<Down*22><End><Del>",
     {"a"},
     23,
     1,
     0,
     false},
    {"ctrl+y cuts the line", {"a", "b", "c"}, "<Ctrl-Y>", {"b", "c"}, 1, 1},
    {"ctrl+y then shift+ins twice",
     {"a", "b", "c"},
     "<Ctrl-Y><Down><Shift-Ins><Shift-Ins>",
     {"b", "a", "a", "c"},
     2,
     1},
    {"ctrl+u pastes as shift+ins does",
     {"a", "b"},
     "<Ctrl-Y><Ctrl-U>",
     {"a", "b"},
     1,
     1},
    {"paste before any cut inserts a blank line",
     {"a", "b"},
     "<Right><Shift-Ins>",
     {"", "a", "b"},
     1,
     1},
    {"ins adds the mark",
     {"  ;x", "b"},
     "<Right*2><Ins>",
     {";  ;x", "b"},
     1,
     3},
    {"ins removes the mark", {";abc"}, "<End><Ins>", {"abc"}, 1, 4},
    {"ins on a line of 80 keeps its last character",
     {k80},
     "<Ins>",
     {";" + k80},
     1,
     1},
    {"typing then deleting does not count",
     {"abc"},
     "\"x\"<Backspace><Down>",
     {"abc"},
     2,
     1,
     0,
     false},
    {"typing counts", {"abc"}, "<End>\"x\"<Down>", {"abcx"}, 2, 1},
    {"movement and function keys do not count",
     {"abc"},
     "<Down><Up><PgDn><F1><Enter><F11><F12>",
     {"abc"},
     1,
     1,
     0,
     false},
};

TEST(EditorCommands, LineCommands) {
  for (const auto& k : kCommands) {
    SCOPED_TRACE(k.what);
    EditorRun run;
    run.Document(k.doc);
    std::string shown;
    // Looks at the window on every pass but keeps only the first mismatch. The cursor's row is
    // skipped because the field may be editing there; text row 1 is screen row 2, hence the + 1.
    run.onPass = [&](const kv::edit::EditState& st) {
      if (shown.empty()) shown = edtest::WindowMismatch(st, st.CursorRow + 1);
    };
    EXPECT_FALSE(run.Run(std::string(k.keys) + "<F12>"));
    // Runs to the document's end rather than the end of want, so text left behind by a command
    // fails as well.
    for (int i = 1; i <= kv::TextLines.UBound(); ++i)
      EXPECT_EQ(EditorRun::Line(i),
                i <= int(k.want.size()) ? k.want[i - 1] : "")
          << "line " << i;
    EXPECT_EQ(run.Last().line(), k.line);
    EXPECT_EQ(run.Last().column, k.column);
    EXPECT_EQ(run.console.beeps, k.beeps);
    EXPECT_EQ(run.Last().modified, k.modified);
    // Checked one way only: the mark can be on screen while the flag is false, as the next test
    // shows.
    if (k.modified) {
      EXPECT_EQ(EditorRun::ScreenText(1, 39, 1), "*");
    }
    // 23 is the 25 screen rows less the first and the last.
    EXPECT_GE(run.Last().count, 23);
    EXPECT_EQ(shown, "");
  }
}

TEST(EditorCommands, TypedAndDeletedShowsTheMarkYetLeavesWithoutAQuestion) {
  EditorRun run;
  run.Document({"abc"});
  // True already proves that no question came up: one would have waited for a key and found none.
  EXPECT_TRUE(run.Run("\"x\"<Backspace><Esc>"));
  EXPECT_EQ(EditorRun::ScreenText(1, 39, 1), "*");
  EXPECT_EQ(run.console.Pending(), 0u);
}

// A document of exactly H lines keeps H lines; a longer one shrinks and the
// window follows so the cursor keeps its line number.
TEST(EditorCommands, LineCountAndWindowAfterRemovals) {
  struct Case {
    int lines;
    const char* keys;
    int top, row, count;
    const char* current;  // text of the line under the cursor
  } cases[] = {
      {23, "<Down*22><Ctrl-Y>", 1, 23, 23, ""},
      {23, "<Down*21><End><Del>", 1, 22, 23, "line 22line 23"},
      {30, "<Ctrl-End><Ctrl-Y>", 7, 23, 29, "line 29"},
      {30, "<Ctrl-End><Up><End><Del>", 7, 23, 29, "line 29line 30"},
      {30, "<Ctrl-End><Up*5><Ctrl-Y>", 7, 19, 29, "line 26"},
      {30, "<Ctrl-Y>", 1, 1, 29, "line 2"},
      {30, "<Down*22><Home><Enter>", 2, 23, 31, "line 23"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    EditorRun run;
    run.Numbered(c.lines);
    EXPECT_FALSE(run.Run(std::string(c.keys) + "<F12>"));
    EXPECT_EQ(run.Last().top, c.top);
    EXPECT_EQ(run.Last().row, c.row);
    EXPECT_EQ(run.Last().count, c.count);
    EXPECT_EQ(kv::TextLines.UBound(), c.count);
    EXPECT_EQ(EditorRun::Line(run.Last().line()), c.current);
  }
}

TEST(EditorCommands, LineBufferOutlivesTheEditingRun) {
  EditorRun run;
  run.Document({"kept = 1", "b"});
  EXPECT_FALSE(run.Run("<Ctrl-Y><F12>"));
  // The same EditorRun is used again because constructing another would call ResetSharedState.
  run.Document({"other"});
  EXPECT_FALSE(run.Run("<Shift-Ins><F12>"));
  EXPECT_EQ(EditorRun::Line(1), "kept = 1");
  EXPECT_EQ(EditorRun::Line(2), "other");
}

TEST(EditorCommands, InsRepaintsOnlyItsLine) {
  EditorRun run;
  run.Document({"abc", "def"});
  EXPECT_FALSE(run.Run("<Ins><F12>"));
  EXPECT_EQ(EditorRun::ScreenText(2, 1, 4), ";abc");
  EXPECT_EQ(kv::pc::ReadAttr(2, 1), 27);
  // The colour from the ';' on must reach the blank end of the row, while the row below keeps 30.
  EXPECT_EQ(kv::pc::ReadAttr(2, 80), 27);
  EXPECT_EQ(kv::pc::ReadAttr(3, 1), 30);
}

}  // namespace
