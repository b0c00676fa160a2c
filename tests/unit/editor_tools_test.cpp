// The editing tools: blocks of lines, search and replace, search again, go
// to line, the section keys and the command menu; each change one step for
// undo, lines keeping their bytes and ends.
#include <gtest/gtest.h>

#include "document_fixture.h"
#include "editor/editor.h"
#include "editor_harness.h"
#include "temp_folder.h"

namespace {

using doctest::Get;
using doctest::Put;
using edtest::EditorRun;

class Tools : public ::testing::Test {
 protected:
  // Opens bytes, runs keys, leaves with F10 and " Save " (Esc would drop a
  // mark first); the file after (as it was when nothing changed).
  std::string Edited(const std::string& bytes, const std::string& keys,
                     int* beeps = nullptr) {
    EditorRun run;
    const std::string p = Open(bytes);
    run.Run(keys + "<F10><Enter>", p);
    if (beeps) *beeps = run.console.beeps;
    return Get(p);
  }
  // Writes bytes to the document's file and loads it (after the run's
  // state is set up); its path.
  std::string Open(const std::string& bytes) {
    const std::string p = tmp.Path("doc.cfg");
    Put(p, bytes);
    kv::TextLines.Clear();
    kv::SectionList.Dim(0);
    EXPECT_EQ(kv::LoadVC(p, kv::TextLines, kv::SectionList), -1);
    return p;
  }
  kvtest::TempFolder tmp;
};

const std::string kFive = "one\ntwo\nthree\nfour\nfive\n";

TEST_F(Tools, BlocksOfLines) {
  const std::string longLine = std::string(120, 'L');
  struct Case {
    const char* what;
    std::string bytes, keys, want;
    int beeps = 0;
  } cases[] = {
      {"F3 marks down, F5 copies before the cursor's line", kFive,
       "<F3><Down><F3><Down*2><F5>", "one\ntwo\nthree\none\ntwo\nfour\nfive\n"},
      {"marked upwards", kFive, "<Down*2><F3><Up*2><F3><Down*4><F5>",
       "one\ntwo\nthree\nfour\none\ntwo\nthree\nfive\n"},
      {"Shift+Down marks, F6 moves below", kFive, "<Shift-Down><Down*3><F6>",
       "three\nfour\none\ntwo\nfive\n"},
      // Up ends marking begun with Shift: the block stays 4-5.
      {"F6 moves above", kFive, "<Down*3><Shift-Down><Up*3><F6>",
       "one\nfour\nfive\ntwo\nthree\n"},
      {"a move into itself is refused", kFive, "<F3><Down*2><F3><Up><F6>",
       kFive, 1},
      {"F8 deletes, Shift+Ins puts them back", kFive,
       "<Down><F3><Down><F8><Down><Shift-Ins>",
       "one\nfour\ntwo\nthree\nfive\n"},
      {"Ctrl+Y cuts the block, Ctrl+U puts it back", kFive,
       "<F3><Down><Ctrl-Y><Down*2><Ctrl-U>", "three\nfour\none\ntwo\nfive\n"},
      {"a single Ctrl+Y fills the buffer with one line", kFive,
       "<Ctrl-Y><Down><Ctrl-U>", "two\none\nthree\nfour\nfive\n"},
      {"Ins toggles the mark on each line", ";one\ntwo\nthree\n",
       "<F3><Down*2><Ins>", "one\n;two\n;three\n"},
      {"Esc drops the mark before anything else", kFive, "<F3><Down><Esc><F8>",
       kFive, 1},
      // "last" gets the document's end (CR LF on a tie) once not last.
      {"long lines and tabs keep their bytes and ends",
       "a\t1\r\n" + longLine + "\nlast",
       "<Down*2><End><Enter><Up*3><F3><Down><F3><Down*2><F5>",
       "a\t1\r\n" + longLine + "\nlast\r\na\t1\r\n" + longLine + "\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int beeps = 0;
    EXPECT_EQ(Edited(c.bytes, c.keys, &beeps), c.want);
    EXPECT_EQ(beeps, c.beeps);
  }
}

TEST_F(Tools, EachBlockCommandIsOneChange) {
  for (const char* keys :
       {"<F3><Down><F3><Down*2><F5>", "<Shift-Down><Down*3><F6>",
        "<F3><Down><F8>", "<F3><Down><Ctrl-Y>", "<F3><Down*2><Ins>",
        "<F3><Down><F8><Down><Shift-Ins>"}) {
    SCOPED_TRACE(keys);
    const std::string k = keys;
    // A block put back is a change of its own: two steps back.
    const std::string undo =
        k.find("Shift-Ins") == std::string::npos ? "<Ctrl-Z>" : "<Ctrl-Z*2>";
    EXPECT_EQ(Edited(kFive, k + undo), kFive);
    // Redone, as the command alone left it.
    EXPECT_EQ(Edited(kFive, k + undo + "<Ctrl-R*2>"), Edited(kFive, k));
  }
}

// A move keeps no lines in its step: one whose lines alone would cost more
// than the pool holds is still undone and redone, down and up.
TEST_F(Tools, AMoveLargerThanThePoolIsUndoneAndRedone) {
  std::string doc;
  for (int i = 1; i <= 6000; ++i) doc += "line " + std::to_string(i) + "\n";
  for (const char* keys :
       {"<F3><Alt-L>\"3000\"<Enter><F3><Ctrl-End><F6>",
        "<Alt-L>\"3000\"<Enter><F3><Ctrl-End><F3><Ctrl-Home><F6>"}) {
    SCOPED_TRACE(keys);
    const std::string p = tmp.Path("doc.cfg");
    std::string moved, undone, redone;
    for (const char* after : {"", "<Ctrl-Z>", "<Ctrl-Z><Ctrl-R>"}) {
      Put(p, doc);
      EditorRun run;
      kv::SetPoolSize(98304);  // 6 000 lines twice over would take 192 KiB
      kv::TextLines.Clear();
      kv::SectionList.Dim(0);
      ASSERT_EQ(kv::LoadVC(p, kv::TextLines, kv::SectionList), -1);
      run.Run(std::string(keys) + after + "<F10><Enter>", p);
      (std::string(after).empty()      ? moved
       : std::string(after).size() < 9 ? undone
                                       : redone) = Get(p);
    }
    EXPECT_NE(moved, doc);
    EXPECT_EQ(undone, doc);
    EXPECT_EQ(redone, moved);
  }
}

TEST_F(Tools, BlocksAcrossSectionHeadersRebuildTheSectionList) {
  const std::string doc =
      "h1\nh2\nh3\n=== A ===\na\n=== B ===\nb\n=== C ===\nc\n";
  EditorRun run;
  const std::string p = Open(doc);
  // Section B's header and line moved above A's.
  EXPECT_FALSE(run.Run("<Esc><Down*5><F3><Down><F3><Up*3><F6><F12>", p));
  ASSERT_EQ(kv::SectionList.UBound(), 3);
  EXPECT_EQ(kv::SectionLineNumber(kv::SectionList[1]), 4);
  EXPECT_EQ(kv::SectionList[1].substr(0, 1), "B");
  EXPECT_EQ(kv::SectionLineNumber(kv::SectionList[2]), 6);
  EXPECT_EQ(kv::SectionList[2].substr(0, 1), "A");
}

TEST_F(Tools, SearchAndReplace) {
  const std::string doc =
      "Address 2:5020/1\nlink 2:5020/1 ; 2:5020/1\n"
      "\xA0\xE2\xA1\n";  // "атб" in code page 866
  struct Case {
    const char* what;
    std::string keys, want;
  } cases[] = {
      // From the cursor to the end: Replace, Replace, Replace.
      {"each answered Replace",
       "<F4>\"5020/1\"<Enter>\"9999\"<Enter>"
       "<Enter><Enter><Enter>",
       "Address 2:9999\nlink 2:9999 ; 2:9999\n\xA0\xE2\xA1\n"},
      {"All", "<F4>\"5020/1\"<Enter>\"9999\"<Enter><Right><Enter>",
       "Address 2:9999\nlink 2:9999 ; 2:9999\n\xA0\xE2\xA1\n"},
      {"Skip then Replace",
       "<F4>\"5020/1\"<Enter>\"9\"<Enter>"
       "<Right*2><Enter><Enter><Esc>",
       "Address 2:5020/1\nlink 2:9 ; 2:5020/1\n\xA0\xE2\xA1\n"},
      {"Stop at once", "<F4>\"5020/1\"<Enter>\"9\"<Enter><Esc>", doc},
      // From the second line: its matches, then the wrap to the first.
      {"the wrap from the top",
       "<Down><F4>\"5020/1\"<Enter>\"x\"<Enter>"
       "<Right><Enter>",
       "Address 2:x\nlink 2:x ; 2:x\n\xA0\xE2\xA1\n"},
      {"Cyrillic in the other case", "<F4>\"АТБ\"<Enter>\"ok\"<Enter><Enter>",
       "Address 2:5020/1\nlink 2:5020/1 ; 2:5020/1\nok\n"},
      // The field takes 64 characters of the 90 typed.
      {"a line longer than 80 after it",
       "<F4>\"/1\"<Enter>\"" + std::string(90, 'z') + "\"<Enter><Right><Enter>",
       "Address 2:5020" + std::string(64, 'z') + "\nlink 2:5020" +
           std::string(64, 'z') + " ; 2:5020" + std::string(64, 'z') +
           "\n\xA0\xE2\xA1\n"},
      {"none found", "<F4>\"nowhere\"<Enter>\"x\"<Enter><Enter>", doc},
      // An em dash has no form in code page 866: nothing changes.
      {"a refused character", "<F4>\"link\"<Enter>\"\u2014\"<Enter><Enter>",
       doc},
      {"undone in one step",
       "<F4>\"5020/1\"<Enter>\"9\"<Enter><Right><Enter>"
       "<Ctrl-Z>",
       doc},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Edited(doc, c.keys), c.want);
  }
}

TEST_F(Tools, SearchAgainFindsTheNextMatchAfterTheCursor) {
  // F7 finds line 2's first; Shift+F7 its second, then line 3's, then the
  // wrap back to line 1.
  const std::string doc = "x key\nkey key\nkey\n";
  std::vector<std::pair<int, int>> places;
  EditorRun run;
  const std::string p = Open(doc);
  run.onPass = [&](const kv::edit::EditState& st) {
    places.emplace_back(kv::edit::CurrentLine(st), kv::CursorColumn);
  };
  EXPECT_FALSE(
      run.Run("<F7>\"KEY\"<Enter><Shift-F7><Shift-F7><Shift-F7>"
              "<Shift-F7><F12>",
              p));
  EXPECT_EQ(places,
            (std::vector<std::pair<int, int>>{
                {1, 1}, {2, 1}, {2, 5}, {3, 1}, {1, 3}, {2, 1}, {2, 1}}));
}

TEST_F(Tools, GoToLine) {
  std::string doc;
  for (int i = 1; i <= 60; ++i) doc += "line " + std::to_string(i) + "\n";
  struct Case {
    const char* keys;
    int line, column, beeps;
  } cases[] = {
      {"<Alt-L>\"1\"<Enter>", 1, 1, 0},
      {"<Alt-L>\"60\"<Enter>", 60, 1, 0},
      {"<Alt-L>\"999\"<Enter>", 60, 1, 0},  // past the end: the last
      {"<Alt-L>\"30:5\"<Enter>", 30, 5, 0},
      {"<Alt-L>\"abc\"<Enter>", 1, 1, 1},
      {"<Alt-L>\"0\"<Enter>", 1, 1, 1},
      {"<Alt-L>\"3:\"<Enter>", 1, 1, 1},
      {"<F9><Down*7><Enter>\"42\"<Enter>", 42, 1, 0},  // from the menu
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    EditorRun run;
    const std::string p = Open(doc);
    EXPECT_FALSE(run.Run(std::string(c.keys) + "<F12>", p));
    EXPECT_EQ(run.Last().line(), c.line);
    EXPECT_EQ(run.Last().column, c.column);
    EXPECT_EQ(run.console.beeps, c.beeps);
  }
}

TEST_F(Tools, SectionKeysGoByTheHeadersAsTheyAreNow) {
  const std::string doc = "a\nb\nc\n=== One ===\n1\n=== Two ===\n2\n3\n";
  struct Case {
    const char* keys;
    int line, beeps;
  } cases[] = {
      {"<Ctrl-PgDn>", 4, 0},
      {"<Ctrl-PgDn><Ctrl-PgDn>", 6, 0},
      {"<Ctrl-PgDn*3>", 6, 1},
      {"<Down*7><Ctrl-PgUp>", 6, 0},
      {"<Ctrl-PgUp>", 1, 1},
      // A header typed on line 8 counts at once.
      {"<Down*7>\"=== Three ===\"<Home><Up*2><Ctrl-PgDn>", 8, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    EditorRun run;
    const std::string p = Open(doc);
    EXPECT_FALSE(run.Run(std::string("<Esc>") + c.keys + "<F12>", p));
    EXPECT_EQ(run.Last().line(), c.line);
    EXPECT_EQ(run.console.beeps, c.beeps);
  }
}

}  // namespace
