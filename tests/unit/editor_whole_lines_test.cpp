// Whole lines: lines of any length edited, the view moving sideways, tabs
// kept, each line's own end, and lines keeping their bytes through the line
// buffer, into another document and into the emergency copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/document.h"
#include "document_fixture.h"
#include "editor/editor.h"
#include "editor_harness.h"
#include "platform/console/attributes.h"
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
    kv::TextLines.Clear();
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
    const std::vector<kv::BufferedLine> buffer = kv::LineBuffer;
    const kv::pc::Encoding encoding = kv::LineBufferEncoding;
    EditorRun run;
    kv::LineBuffer = buffer;
    kv::LineBufferEncoding = encoding;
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

TEST_F(WholeLines, LinesOfAnyLengthAreEditedWhole) {
  const std::string c120 = Cols(120);
  const std::string c80 = Cols(80);
  struct Case {
    const char* what;
    std::string line, keys, want;
  } cases[] = {
      {"typing on a line wider than the window", c120, "<Right*5>\"Q\"",
       c120.substr(0, 5) + "Q" + c120.substr(5)},
      {"typing past column 80", c120, "<End>\"Q\"", c120 + "Q"},
      {"a deletion past the window", c120, "<End><Backspace>",
       c120.substr(0, 119)},
      {"Ins on a line of 80 keeps its last character", c80, "<Ins>", ";" + c80},
      {"Ins takes the mark away", ";" + c120, "<Ins>", c120},
      {"a split far right", c120, "<Right*100><Enter>",
       c120.substr(0, 100) + "\r\n" + c120.substr(100)},
      {"Del on the last character deletes it only", c120, "<End><Left><Del>",
       c120.substr(0, 119)},
      {"Alt+Backspace brings a long line back", c120,
       "<End>\"QQ\"<Home><Del><Alt-Backspace>", c120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Edited(c.line + "\r\nnext\r\n", c.keys), c.want + "\r\nnext\r\n");
  }
}

TEST_F(WholeLines, DelJoinsOnlyPastTheText) {
  struct Case {
    const char* what;
    std::string bytes, keys, want;
  } cases[] = {
      // Issue: Del on the last character also joined the next line.
      {"Del on the last character", "127.0.0.1 runsc\r\n127.0.0.1 vm\r\n",
       "<End><Left><Del>", "127.0.0.1 runs\r\n127.0.0.1 vm\r\n"},
      {"Del past the text joins", "ab\r\ncd\r\n", "<End><Del>", "abcd\r\n"},
      {"a join makes a line of any length",
       Cols(70) + "\r\n" + Cols(70) + "\r\n", "<End><Del>",
       Cols(70) + Cols(70) + "\r\n"},
      // The end between the two goes; the second's stays.
      {"the joined line ends as the second did", "ab\r\ncd", "<End><Del>",
       "abcd"},
      {"Del on an empty line removes it", "\r\n" + Cols(120) + "\r\n", "<Del>",
       Cols(120) + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Edited(c.bytes, c.keys), c.want);
  }
}

TEST_F(WholeLines, TabsStayTabs) {
  struct Case {
    const char* what;
    std::string bytes, keys, want;
  } cases[] = {
      // Issue: an edited line lost its tabs.
      {"an edited line keeps its tabs", "echo\t\t7/tcp\r\n", "<End>\"x\"",
       "echo\t\t7/tcpx\r\n"},
      {"a typed tab is a tab", "ab\r\n", "<Right><Tab>", "a\tb\r\n"},
      // The cursor steps over a tab as one character.
      {"Right over a tab", "a\tb\r\n", "<Right*2>\"X\"", "a\tXb\r\n"},
      {"Del on a tab deletes it", "a\tb\r\n", "<Right><Del>", "ab\r\n"},
      // Trailing blanks typed are content.
      {"trailing blanks stay", "ab\r\n", "<End>\"  \"", "ab  \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Edited(c.bytes, c.keys), c.want);
  }
}

TEST_F(WholeLines, UpAndDownKeepTheDisplayColumn) {
  std::string p = Path("doc.cfg");
  // Column 5 of line 1 falls inside line 2's tab (columns 3 to 8), column
  // 3 past line 3's end.
  Put(p, "abcdefghijkl\r\nab\tcdef\r\na\r\n");
  EditorRun run;
  Open(p);
  std::vector<int> columns;
  run.onPass = [&](const kv::edit::EditState&) {
    columns.push_back(kv::CursorColumn);
  };
  EXPECT_FALSE(run.Run("<Right*4><Down><Down><Up>", p));
  // The column each line was left at: 5 on line 1; inside line 2's tab, its
  // start; past line 3's end, its end; from then on the smaller stands.
  EXPECT_EQ(columns, (std::vector<int>{1, 5, 3, 2}));
}

TEST_F(WholeLines, TheWindowMovesSidewaysAsOne) {
  std::string p = Path("doc.cfg");
  Put(p, Cols(200) + "\r\nshort\r\n" + Cols(150, 'A') + "\r\n");
  EditorRun run;
  Open(p);
  int left = -1;
  std::string mismatch;
  run.onPass = [&](const kv::edit::EditState& st) {
    left = st.Left;
    mismatch = edtest::WindowMismatch(st, st.CursorRow + 1);
  };
  // Up on the first line moves nothing: the state is looked at after it.
  EXPECT_FALSE(run.Run("<End><Up>", p));
  // Column 201: the view moves by halves of the window, every row with it.
  EXPECT_EQ(left, 160);
  EXPECT_EQ(mismatch, "");
  EXPECT_EQ(kv::pc::ReadChar(2, 1), kv::kLeftMark);
  EXPECT_EQ(kv::pc::ReadChar(3, 1), kv::kLeftMark);  // text left of the view
  EXPECT_EQ(kv::pc::ReadChar(4, 1), kv::kLeftMark);
  EXPECT_EQ(kv::pc::ReadChar(5, 1), ' ');  // a filler has none
  EXPECT_EQ(edtest::EditorRun::ScreenText(2, 2, 40),
            Cols(200).substr(161, 39) + " ");
  EXPECT_FALSE(run.Run("<Home><Up>", p));
  EXPECT_EQ(left, 0);
  EXPECT_EQ(kv::pc::ReadChar(2, 80), kv::kLongLineMark);
  EXPECT_EQ(kv::pc::ReadChar(3, 80), ' ');
}

TEST_F(WholeLines, ALongLineShowsTheMarkInItsLastColumn) {
  std::string p = Path("doc.cfg");
  // Long by a tab; 80 columns exactly; long by trailing blanks; long.
  Put(p, "\t" + Cols(75) + "\r\n" + Cols(80) + "\r\n" + Cols(80) +
             "      \r\n" + Cols(90) + "\r\n");
  EditorRun run;
  Open(p);
  EXPECT_FALSE(run.Run("<Down*3>", p));
  const int marked[] = {1, 0, 1, 1};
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
  // A line ended by a lone CR takes the end of a document whose LF ends
  // lines.
  EXPECT_EQ(Get(b), "one\r\n" + line + "\r\ntwo\r\n");
}

TEST_F(WholeLines, ACutLineTakesTheEndOfADocumentOfTheOtherKind) {
  std::string cr = Path("cr.cfg"), lf = Path("lf.cfg");
  Put(cr, "one\r\tkey = 1  \rtwo\r");
  Put(lf, "x\ny\n");
  EXPECT_EQ(Carried(cr, "<Down><Ctrl-Y>", lf, "<Down><Shift-Ins>"), 0);
  EXPECT_EQ(Get(lf), "x\n\tkey = 1  \ny\n");
  // And back: its LF would run on into the next line.
  EXPECT_EQ(Carried(lf, "<Down><Ctrl-Y>", cr, "<Down><Ctrl-U>"), 0);
  EXPECT_EQ(Get(lf), "x\ny\n");
  EXPECT_EQ(Get(cr), "one\r\tkey = 1  \rtwo\r");
  // A lone CR inside a line would end it where lone CRs end lines.
  Put(lf, "x\na\rb\n");
  EXPECT_EQ(Carried(lf, "<Down><Ctrl-Y>", cr, "<Shift-Ins>"), 1);
  EXPECT_EQ(Get(cr), "one\r\tkey = 1  \rtwo\r");
}

TEST_F(WholeLines, LineEndsAsEveryoneReadsThem) {
  struct Case {
    const char* what;
    std::string bytes, keys, want;
  } cases[] = {
      // Issue: one CR LF line in an LF file made a few huge lines.
      {"one CR LF line among LF lines", "a\nb\r\nc\n", "<Down*2>\"x\"",
       "a\nb\r\nxc\n"},
      {"a lone CR stays in its line", "a\rb\nc\n", "<End>\"x\"", "a\rbx\nc\n"},
      {"lines ended by lone CRs", "a\rb\r", "<Down>\"x\"", "a\rxb\r"},
      {"a last line without an end stays so", "a\nb", "<Down><End>\"x\"",
       "a\nbx"},
      {"a line opened below the last gets the end", "a\nb",
       "<Down><End><Enter>\"x\"", "a\nb\nx\n"},
      {"NULs are characters of their line", "a\0b\nc\n"s, "<End>\"x\"",
       "a\0bx\nc\n"s},
      {"a Ctrl+Z ends the text, what follows kept", "a\r\nb\r\n\x1a tail",
       "<Down>\"x\"", "a\r\nxb\r\n\x1a tail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Edited(c.bytes, c.keys), c.want);
  }
}

TEST_F(WholeLines, NewLinesGetTheEndMostLinesHave) {
  struct Case {
    std::string bytes, want;
  } cases[] = {
      {"a\rb\rc\r", "\ra\rb\rc\r"},
      {"a\r\nb\n", "\r\na\r\nb\n"},  // a tie goes to CR LF
      {"a\nb\nc\r\n", "\na\nb\nc\r\n"},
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
  // Line 2 is long and is being typed when the end comes; line 3 was
  // edited before.
  const std::string full = Cols(100);
  std::string p = Path("mail.cfg");
  const std::string bytes = "\tkeep = 1  \n" + full + "\nlast\x1a" + "after";
  Put(p, bytes);
  EditorRun run;
  Open(p);
  run.console.onEmpty = [] { throw kv::TerminateRequest{15}; };
  EXPECT_THROW(run.Run("<Down*2>\"Q\"<Up><Home><Del><End>\"Q\"", p),
               kv::TerminateRequest);
  EXPECT_EQ(Get(p + ".save"),
            "\tkeep = 1  \n" + full.substr(1) + "Q\nQlast\x1a" + "after");
  EXPECT_EQ(Get(p), bytes);
}

}  // namespace
