// Ctrl+Z and Ctrl+R over a real file: every command undone gives the file
// back byte for byte and leaving asks nothing; redone, it saves as the
// command alone did; the history gives way when the pool runs short.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/document.h"
#include "editor_harness.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using edtest::EditorRun;
using kvtest::Get;

// A LF file with what only a byte-exact save keeps: a tab, trailing blanks,
// an empty line, a line past the window, no end on the last line.
const std::string kFile =
    "; head\nkey\t= 1   \n\nname = value\nlong = " + std::string(100, 'w') +
    "\nlast";

class Undo : public ::testing::Test {
 protected:
  // Opens the bytes as the shell does and runs the keys; true when the
  // editor returned.
  bool Edit(EditorRun& run, const std::string& bytes, const std::string& keys) {
    std::ofstream(path, std::ios::binary) << bytes;
    kv::TextLines.Clear();
    kv::SectionList.Dim(0);
    EXPECT_EQ(kv::LoadVC(path, kv::TextLines, kv::SectionList), -1);
    return run.Run(keys, path);
  }
  // The file after the keys and leaving with " Save ".
  std::string Saved(const std::string& keys) {
    EditorRun run;
    EXPECT_TRUE(Edit(run, kFile, keys + "<Esc><Enter>"));
    return Get(path);
  }
  kvtest::TempFolder tmp;
  std::string path = tmp.Path("doc.cfg");
};

struct Case {
  const char* what;
  const char* keys;
  int changes;       // undo steps back to the file as loaded
  int line, column;  // the cursor after the last undo
};

const Case kCases[] = {
    {"typing", "<Down*3><End>\"x\"", 1, 4, 14},
    {"typing on a line with a tab and trailing blanks", "<Down>\"z\"", 1, 2, 2},
    {"Backspace on the long line", "<Down*4><End><Backspace>", 1, 5, 107},
    {"Enter splits", "<Down*3><Right*4><Enter>", 1, 4, 5},
    {"Enter opens above", "<Enter>", 1, 1, 1},
    {"Enter opens below the last line", "<Down*5><End><Enter>", 1, 6, 5},
    {"Del joins", "<End><Del>", 1, 1, 7},
    {"Del removes an empty line", "<Down*2><Del>", 1, 3, 1},
    {"Del on the last character deletes it only", "<End><Left><Del>", 1, 1, 6},
    {"Ctrl+Y", "<Down><Ctrl-Y>", 1, 2, 1},
    {"Ctrl+Y of the last line", "<Down*5><Ctrl-Y>", 1, 6, 1},
    {"Ctrl+Y then Ctrl+U elsewhere", "<Down><Ctrl-Y><Down*3><Ctrl-U>", 2, 2, 1},
    {"Shift+Ins of a blank buffer", "<Shift-Ins>", 1, 1, 1},
    {"Ins", "<Down*3><Ins>", 1, 4, 1},
    {"Ins on the long line", "<Down*4><Ins>", 1, 5, 1},
    {"Alt+Backspace", "<Down*3>\"ab\"<Alt-Backspace>", 2, 4, 3},
    {"Alt+Backspace alone: back on arrival, nothing to undo",
     "<Down*3>\"ab\"<Alt-Backspace>", 0, 4, 1},
    {"mixed", "\"q\"<Enter><Ctrl-Y><Down><Ins><Up><End><Del>\"r\"<Up>", 6, 1,
     2},
};

TEST_F(Undo, EveryChangeUndoneGivesTheFileBackAndLeavingAsksNothing) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string undo = "<Ctrl-Z*" + std::to_string(c.changes) + ">";
    EditorRun run;
    // Esc leaves at once: no save question.
    ASSERT_TRUE(Edit(run, kFile, c.keys + undo + "<Esc>"));
    EXPECT_EQ(run.console.beeps, 0);
    EXPECT_EQ(run.Last().line(), c.line);
    EXPECT_EQ(run.Last().column, c.column);
    EXPECT_FALSE(run.Last().modified);
    // The field's mark stays until an undo clears it, as after typing and
    // deleting the same character.
    if (c.changes > 0) {
      EXPECT_EQ(EditorRun::ScreenText(1, 39, 1), " ");
    }
    // Saved after the undo all the same, the bytes are the file's.
    EXPECT_EQ(Saved(c.keys + undo + "<Ins><Ctrl-Z><Ins><Ins>"), kFile);
    // Redone, the file is as the keys alone leave it.
    const std::string redo = "<Ctrl-R*" + std::to_string(c.changes) + ">";
    EXPECT_EQ(Saved(c.keys + undo + redo), Saved(c.keys));
  }
}

TEST_F(Undo, PastTheStartAndPastTheLastRedoBeep) {
  EditorRun run;
  ASSERT_FALSE(Edit(run, kFile, "<Ctrl-Z>\"a\"<Ctrl-R><Ctrl-Z*3><Ctrl-R*2>"));
  EXPECT_EQ(run.console.beeps, 1 + 1 + 2 + 1);
  EXPECT_EQ(EditorRun::Line(1), "a; head");
  EXPECT_TRUE(run.Last().modified);
  EXPECT_EQ(EditorRun::ScreenText(1, 39, 1), "*");
}

TEST_F(Undo, ANewChangeAfterAnUndoDropsTheRedo) {
  EditorRun run;
  ASSERT_FALSE(Edit(run, kFile, "\"a\"<Down>\"b\"<Ctrl-Z>\"c\"<Ctrl-R>"));
  EXPECT_EQ(run.console.beeps, 1);
  EXPECT_EQ(EditorRun::Line(1), "a; head");
  EXPECT_EQ(EditorRun::Line(2).substr(0, 3), "kec");
  // The state the redo led to is gone: undoing and redoing what is left
  // never comes back to a clean document by that road.
  EXPECT_TRUE(run.Last().modified);
}

// A run over a recovered copy starts modified: undone to its start it is
// still not the file on disk.
TEST_F(Undo, ARunThatStartsModifiedStaysModifiedWhenUndone) {
  EditorRun run;
  std::ofstream(path, std::ios::binary) << kFile;
  kv::TextLines.Clear();
  kv::SectionList.Dim(0);
  ASSERT_EQ(kv::LoadVC(path, kv::TextLines, kv::SectionList), -1);
  for (const auto& k : edtest::Keys("\"a\"<Ctrl-Z>")) run.console.Press(k);
  kv::EditStart start;
  start.modified = true;
  EXPECT_THROW(
      kv::EditVC("Edit: " + path, kv::TextLines, kv::SectionList, start),
      kv::ScriptEnd);
  EXPECT_EQ(EditorRun::Line(1), "; head");
  EXPECT_TRUE(run.Last().modified);
  EXPECT_EQ(EditorRun::ScreenText(1, 39, 1), "*");
}

TEST_F(Undo, TheWindowIsPlacedAsForASectionJump) {
  std::string file;
  for (int i = 1; i <= 60; ++i) file += "line " + std::to_string(i) + "\n";
  struct {
    const char* keys;
    int top, row;
  } cases[] = {
      // Line 30, far above the window: it goes to the top row.
      {"<Down*29>\"x\"<Ctrl-End><Ctrl-Z>", 30, 1},
      // Line 57, among the last H lines: the window ends the document.
      {"<Ctrl-End><Up*3>\"x\"<Ctrl-Home><Ctrl-Z>", 38, 20},
      // Line 3, in the window: it stays.
      {"<Down*2><Ctrl-Y><Down*5><Ctrl-Z>", 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    EditorRun run;
    std::string mismatch;
    run.onPass = [&](const kv::edit::EditState& st) {
      mismatch = edtest::WindowMismatch(st);
    };
    Edit(run, file, c.keys);
    EXPECT_EQ(run.Last().top, c.top);
    EXPECT_EQ(run.Last().row, c.row);
    EXPECT_EQ(mismatch, "");
  }
}

// With room for three typing steps (each a step's slot and two lines', and
// the typed line's bytes) the oldest go first; an Enter with the pool full
// takes the history's room.
TEST_F(Undo, AtThePoolsLimitTheOldestStepsGoAndNoEditIsRefused) {
  const long kRoom = 3 * (64 + 2 * 16) + 10 * 7 + 20;
  std::string file;
  for (int i = 1; i <= 12; ++i) file += "line " + std::to_string(i) + "\n";
  EditorRun run;
  bool first = true;
  run.onPass = [&](const kv::edit::EditState&) {
    if (first) kv::SetPoolSize(kv::PoolSize() - kv::FreeMemory() + kRoom);
    first = false;
  };
  std::string keys;
  for (int i = 0; i < 10; ++i) keys += "<Home>\"a\"<Down>";
  ASSERT_TRUE(
      Edit(run, file, keys + "<Ctrl-Z*4><Enter><Ctrl-Z*3><Esc><Enter>"));
  // Four undos: three steps and a beep. Enter on the full pool drops the
  // redo steps and is kept; its undo, then two beeps.
  EXPECT_EQ(run.console.beeps, 3);
  std::string want;
  for (int i = 1; i <= 12; ++i)
    want += std::string(i <= 7 ? "a" : "") + "line " + std::to_string(i) + "\n";
  EXPECT_EQ(Get(path), want);
}

}  // namespace
