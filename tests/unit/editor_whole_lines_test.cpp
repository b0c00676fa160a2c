// Lines longer than the window, the long-line mark, and lines that keep the
// bytes they were read from through the line buffer, into another document
// and into the emergency copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/document.h"
#include "document_fixture.h"
#include "editor_harness.h"
#include "platform/attributes.h"
#include "temp_folder.h"
#include "widgets/widgets.h"

namespace {

using doctest::Get;
using doctest::Put;

namespace fs = std::filesystem;
using edtest::EditorRun;
using namespace std::string_literals;

class WholeLines : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) { return tmp.Path(name); }
  // Loads the file into the document as the shell does.
  static void Open(const std::string& p) {
    kv::TextLines.Dim(1);
    kv::SectionList.Dim(0);
    ASSERT_EQ(kv::LoadVC(p, kv::TextLines, kv::SectionList), -1);
  }
  // Opens bytes, runs keys, leaves with " Save "; the file after.
  std::string Edited(const std::string& bytes, const std::string& keys,
                     int* beeps = nullptr) {
    std::string p = Path("doc.cfg");
    Put(p, bytes);
    EditorRun run;
    Open(p);
    EXPECT_TRUE(run.Run(keys + "<Esc><Enter>", p));
    if (beeps) *beeps = run.console.beeps;
    return Get(p);
  }
  // Cuts in one document with cutKeys, saves, then pastes into another
  // with pasteKeys and saves: the beeps of the paste. The shell keeps the
  // line buffer from one run to the next.
  int Carried(const std::string& from, const std::string& cutKeys,
              const std::string& to, const std::string& pasteKeys) {
    {
      EditorRun run;
      Open(from);
      EXPECT_TRUE(run.Run(cutKeys + "<Esc><Enter>", from));
    }
    std::string buffer = kv::LineBuffer, bytes = kv::LineBufferBytes;
    uint32_t end = kv::LineBufferEndSize;
    EditorRun run;
    kv::LineBuffer = buffer;
    kv::LineBufferBytes = bytes;
    kv::LineBufferEndSize = end;
    Open(to);
    EXPECT_TRUE(run.Run(pasteKeys + "<Esc><Enter>", to));
    return run.console.beeps;
  }
  kvtest::TempFolder tmp;
};

std::string Cols(int n, char first = 'a') {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(first + i % 26);
  return s;
}

TEST_F(WholeLines, EditingTheVisiblePartKeepsTheHiddenRest) {
  const std::string c120 = Cols(120);
  // Blanks at the end of the window are followed by text: they are part
  // of the line, not trailing blanks.
  const std::string gap = "key =" + std::string(75, ' ') + "rest";
  const std::string tab = std::string(77, 'x') + "\tafter";
  struct Case {
    const char* what;
    std::string line, keys, want;
    int beeps;
  } cases[] = {
      {"one deletion leaves 119 columns", c120, "<Del>", c120.substr(1), 0},
      {"a deletion at the window's end pulls the rest in", c120,
       "<End><Backspace>", c120.substr(0, 78) + c120.substr(79), 0},
      {"typing on the full window is refused", c120, "<Right*5>\"Q\"", c120, 1},
      {"after a deletion one character fits", c120, "<Del><End>\"Q\"",
       c120.substr(1, 79) + "Q" + c120.substr(80), 0},
      {"blanks before the rest stay", gap, "<Del>", gap.substr(1), 0},
      {"a tab across column 80 keeps the rest's columns", tab, "<Del>",
       std::string(76, 'x') + "        after", 0},
      {"Ins puts column 80 into the rest", c120, "<Ins>", ";" + c120, 0},
      {"Ins takes the mark away and pulls one in", ";" + c120, "<Ins>", c120,
       0},
      {"a split gives the rest to the second half", c120, "<Right*10><Enter>",
       c120.substr(0, 10) + "\r\n" + c120.substr(10), 0},
      {"Enter on a blank before the rest splits there", gap, "<Right*5><Enter>",
       "key =\r\n" + std::string(75, ' ') + "rest", 0},
      {"Del on column 80 deletes but does not join", c120, "<End><Del>",
       c120.substr(0, 79) + c120.substr(80), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int beeps = 0;
    EXPECT_EQ(Edited(c.line + "\r\nnext\r\n", c.keys, &beeps),
              c.want + "\r\nnext\r\n");
    EXPECT_EQ(beeps, c.beeps);
  }
}

TEST_F(WholeLines, JoiningOntoALongLineIsRefused) {
  const std::string c120 = Cols(120);
  int beeps = 0;
  EXPECT_EQ(Edited("ab\r\n" + c120 + "\r\n", "<End><Del>", &beeps),
            "ab\r\n" + c120 + "\r\n");
  EXPECT_EQ(beeps, 1);
  // Del on an empty line above it removes the empty line only.
  EXPECT_EQ(Edited("\r\n" + c120 + "\r\n", "<Del>"), c120 + "\r\n");
}

TEST_F(WholeLines, ALongLineShowsTheMarkInColumn80) {
  std::string p = Path("doc.cfg");
  // Long by a tab; 80 columns exactly; long only by trailing blanks.
  Put(p, "\t" + Cols(75) + "\r\n" + Cols(80) + "\r\n" + Cols(80) +
             "      \r\n" + Cols(90) + "\r\n");
  EditorRun run;
  Open(p);
  // Down to the last line: its row shows the mark while the field edits.
  EXPECT_FALSE(run.Run("<Down*3><F3>", p));
  const int marked[] = {1, 0, 0, 1};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    bool mark = kv::pc::ReadChar(2 + i, 80) == 26 &&
                kv::pc::ReadAttr(2 + i, 80) == kv::pc::attr::kLongLineMark;
    EXPECT_EQ(mark, marked[i] == 1);
  }
  EXPECT_EQ(kv::pc::ReadChar(3, 80), 'b');  // column 80 of an 80-column line
}

TEST_F(WholeLines, ACutLineKeepsItsBytesIntoAnotherDocument) {
  std::string a = Path("a.cfg"), b = Path("b.cfg");
  const std::string line = "\tTabbed = 1   ; blanks after\t";
  Put(a, "first\r" + line + "\r");
  Put(b, "one\r\ntwo\r\n");
  EXPECT_EQ(Carried(a, "<Down><Ctrl-Y>", b, "<Down><Shift-Ins>"), 0);
  EXPECT_EQ(Get(a), "first\r");
  // A CR line is at home in a CR LF document: it keeps its own end.
  EXPECT_EQ(Get(b), "one\r\n" + line + "\rtwo\r\n");
}

TEST_F(WholeLines, ACutLineTakesTheEndOfADocumentOfTheOtherKind) {
  std::string crlf = Path("crlf.cfg"), lf = Path("lf.cfg");
  Put(crlf, "one\r\n\tkey = 1  \r\ntwo\r\n");
  Put(lf, "x\ny\n");
  // Into the LF document its CR LF would turn the file to the CR rules.
  EXPECT_EQ(Carried(crlf, "<Down><Ctrl-Y>", lf, "<Down><Shift-Ins>"), 0);
  EXPECT_EQ(Get(lf), "x\n\tkey = 1  \ny\n");
  // And back: its LF would run into the next line.
  EXPECT_EQ(Carried(lf, "<Down><Ctrl-Y>", crlf, "<Down><Ctrl-U>"), 0);
  EXPECT_EQ(Get(lf), "x\ny\n");
  EXPECT_EQ(Get(crlf), "one\r\n\tkey = 1  \r\ntwo\r\n");
  // A LF or CR inside the line has no form that LF ends read back.
  for (const std::string inside : {"a\nb", "a\n\rb"}) {
    SCOPED_TRACE(inside);
    Put(crlf, "one\r\n" + inside + "\r\n");
    EXPECT_EQ(Carried(crlf, "<Down><Ctrl-Y>", lf, "<Shift-Ins>"), 1);
    EXPECT_EQ(Get(lf), "x\ny\n");
  }
}

TEST_F(WholeLines, LinesThatMeetAnewReadBackByTheCrRules) {
  struct Case {
    const char* what;
    std::string bytes, keys, want;
  } cases[] = {
      // A CR right after the LF a line ends in would be an ordinary byte.
      {"a last line ending in LF moved up", "a\r\nb\n",
       "<Down><Ctrl-Y><Up><Shift-Ins>", "b\n \r\na\r\n"},
      {"a line opened below it", "a\r\nb\n", "<Down><End><Enter>",
       "a\r\nb\n \r\n\r\n"},
      {"a long line split after a LF", "ab\n" + Cols(100) + "\r\n",
       "<Right*3><Enter>", "ab\n \r\n" + Cols(100) + "\r\n"},
      {"an edited line ending in LF", "a\r\nxb\n",
       "<Down><Del><Up><Ctrl-Y><Down><Shift-Ins>", "b\n \r\na\r\n"},
      {"a last line ending in LF that stays last", "a\r\nb\n", "\"x\"",
       "xa\r\nb\n"},
      // A lone CR would take the LF the next line begins with.
      {"a line beginning with LF after a lone CR", "a\rb\r\n\nc\r\n",
       "<Down><Ctrl-Y>", "a\r\n\nc\r\n"},
      {"NULs between", "a\r\0b\r\n\0\nc\r\n"s, "<Down><Ctrl-Y>",
       "a\r\0\n\0\nc\r\n"s},
      // With no CR left the file would be read by LF ends.
      {"the last CR cut", "a\rb\nc", "<Ctrl-Y>", "b\nc\r"},
      {"the last CR cut before a final LF", "a\r\nb\n", "<Ctrl-Y>", "b\n \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Edited(c.bytes, c.keys), c.want);
  }
}

TEST_F(WholeLines, AnEditThatPartsACrFromItsLfIsRefused) {
  // Line 2 holds a LF and the CR kept after it; line 1 is typed on after.
  // A refused edit leaves the line as it was, the key that ended it unused.
  struct Case {
    const char* what;
    std::string keys, want;
    int beeps;
  } cases[] = {
      {"Del on the LF", "<Down><Right><Del>", "b\n\rc", 1},
      {"Backspace after the LF", "<Down><Right*2><Backspace>", "b\n\rc", 1},
      {"a split between them", "<Down><Right*2><Enter>", "b\n\rc", 1},
      {"the CR deleted", "<Down><Right*2><Del>", "b\nc", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int beeps = 0;
    EXPECT_EQ(Edited("a\r\nb\n\rc\r\n", c.keys + "<Up*2><Home>\"x\"", &beeps),
              "xa\r\n" + c.want + "\r\n");
    EXPECT_EQ(beeps, c.beeps);
  }
}

TEST_F(WholeLines, NewLinesGetTheEndMostLinesHave) {
  struct Case {
    std::string bytes, want;
  } cases[] = {
      {"a\rb\rc\r\n", "\ra\rb\rc\r\n"},
      {"a\r\nb\r", "\r\na\r\nb\r"},  // a tie goes to CR LF
      {"a\nb\r", "\ra\nb\r"},        // with a CR, LF ends no line
      {"a\n", "\na\n"},
      {"a", "\r\na"},  // no end at all: CR LF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Edited(c.bytes, "<Enter>"), c.want);
  }
}

TEST_F(WholeLines, FillersAreWrittenOnlyWhenTypedOnOrBelow) {
  struct Case {
    const char* what;
    std::string keys, want;
  } cases[] = {
      {"typed on the third filler", "<Down*4>\"x\"", "a\nb\n\n\nx\n"},
      {"typed and deleted again", "\"x\"<Down*4>\"y\"<Backspace>", "xa\nb\n"},
      {"a line opened below the text", "<Down><End><Enter>", "a\nb\n\n"},
      {"after Ctrl+Y the new filler is not written", "<Ctrl-Y>", "b\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Edited("a\nb\n", c.keys), c.want);
  }
}

TEST_F(WholeLines, TheEmergencyCopyHoldsWhatASaveWould) {
  // Line 2 is long, with blanks before its hidden rest, and is being typed
  // when the end comes; line 3 was edited before.
  const std::string gap = "key =" + std::string(75, ' ') + "rest";
  const std::string full = Cols(100);
  struct Case {
    std::string line, keys, want;
  } cases[] = {
      {gap, "<Home><Del>", gap.substr(1)},
      // Column 80 is under the mark on the screen.
      {full, "<Home><Del><End>\"Q\"",
       full.substr(1, 79) + "Q" + full.substr(80)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string p = Path("mail.cfg");
    fs::remove(p + ".save");
    const std::string bytes =
        "\tkeep = 1  \n" + c.line + "\nlast\x1a" + "after";
    Put(p, bytes);
    EditorRun run;
    Open(p);
    run.console.onEmpty = [] { throw kv::TerminateRequest{15}; };
    EXPECT_THROW(run.Run("<Down*2>\"Q\"<Up>" + c.keys, p),
                 kv::TerminateRequest);
    EXPECT_EQ(Get(p + ".save"),
              "\tkeep = 1  \n" + c.want + "\nQlast\x1a" + "after");
    EXPECT_EQ(Get(p), bytes);
  }
}

}  // namespace
