/*
 * Drives the one-line input field and the line painter through a scripted console and checks what
 * they leave behind: text, ending key, cursor column, beeps and screen cells. A test queues its
 * keys first, then sets the global cursor column and runs the field, which takes keys from the
 * queue until one of them ends it. The sign of that column picks the mode: zero or more for a
 * plain field, negative for an editor line. Console, cursor column and screen are global state, so
 * the fixtures set them up before each test and unhook the console after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/edit_state.h"
#include "key_script.h"
#include "platform/console/console.h"
#include "platform/console/script_console.h"
#include "platform/console/video.h"
#include "platform/process/errors.h"
#include "platform/text/cp866.h"
#include "platform/text/text.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace {

// The field with the cursor's column in kv::CursorColumn; a negative one
// asks for the editor's line, watched as the editor watches it.
void Field(int row, int col, int width, std::string& text, int& key) {
  // Plain mode works on the CP866 bytes directly, and InputVC updates the global column in place.
  if (kv::CursorColumn >= 0) {
    kv::InputVC(row, col, width, text, key, kv::CursorColumn);
    return;
  }
  // The sign is only the mode switch: -2 becomes column 2 before InputVC sees it, and a positive
  // column is what the test reads back.
  kv::CursorColumn = -kv::CursorColumn;
  kv::LineField line{0, kv::edit::ShowFieldState};
  // The editor's line is edited as UTF-32 characters, so the text is converted on the way in and
  // back on the way out. If the keys run out, the exception skips the last step and text keeps its
  // old value.
  std::u32string chars = kv::pc::CharsOf866(text);
  kv::InputVC(row, col, width, chars, key, kv::CursorColumn, line);
  text = kv::pc::Cp866Text(chars);
}

// The script console, with a look at the screen each time a key is awaited.
class WatchedConsole : public kv::pc::ScriptConsole {
 public:
  std::function<void()> onWait;
  kv::pc::RawKey WaitKey() override {
    // A wait with an empty queue is not reported, so onWait runs once for each key delivered,
    // before that key acts. What the last key does to the screen is therefore not among the
    // snapshots.
    if (onWait && Pending()) onWait();
    return ScriptConsole::WaitKey();
  }
};

// Puts a 25-row screen and a watched console under the field, with row 5 full of dots so that a
// cell the field has not touched can be told from one it blanked.
class InputField : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::pc::SetConsole(&console);
    kv::pc::SetScreenSize(25);
    kv::ScreenRows = 25;
    kv::CursorColumn = 0;
    // The field's cells: dots in attribute 48.
    for (int c = 1; c <= 80; ++c) kv::pc::PutCell(5, c, '.', 48);
  }
  void TearDown() override {
    // The global pointer refers to a member of this fixture, so it must be cleared before the
    // fixture is destroyed.
    kv::pc::SetConsole(nullptr);
    kv::CursorColumn = 0;
  }

  // "ab<Left>x<Enter>": characters and <Key> names; each character goes to
  // the key-script parser as "\c", taken as it is.
  void Keys(const std::string& keys) {
    // Builds the script piece by piece: "<Left>x" becomes <Left>"\x". A '<' always opens a key
    // name and needs its '>', so a literal '<' cannot be typed this way.
    std::string script;
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == '<') {
        size_t end = keys.find('>', i);
        script += keys.substr(i, end - i + 1);
        // Leaves i on the '>', and the loop's own step moves past it.
        i = end;
      } else {
        script += std::string("\"\\") + keys[i] + '"';
      }
    }
    ASSERT_NO_THROW(kvtest::QueueKeys(script, console)) << keys;
  }

  // Runs the field at row 5, column 10; false when the keys ran out first.
  bool Run(int width, std::string& text, int& key) {
    // ScriptEnd means the field was still waiting when the queue was empty, so a true result
    // proves that one of the queued keys ended it.
    try {
      Field(5, 10, width, text, key);
      return true;
    } catch (const kv::ScriptEnd&) {
      return false;
    }
  }

  // Both columns are included, and the cells come back as raw CP866 bytes.
  static std::string Chars(int row, int col1, int col2) {
    std::string s;
    for (int c = col1; c <= col2; ++c) s += char(kv::pc::ReadChar(row, c));
    return s;
  }

  WatchedConsole console;
};

// One row of the table: the state before the keys and the state expected after them. The cursor
// values are positions in the text counted from 1, not screen columns.
struct KeyCase {
  const char* what;
  std::string text;
  int width;
  int cursorIn;
  std::string keys;
  std::string textOut;
  int keyOut;
  int cursorOut;
  int beeps;
};

// The starting cursor is held to the smaller of length + 1 and the width: 40 in "abc" of width 10
// gives 4, 9 in "abcde" of width 5 gives 5. The ending cursor is not pulled back when trailing
// blanks are dropped: "ab" and two blanks return "ab" with the cursor at 5. Screen cells carry
// over from case to case and are not compared here.
TEST_F(InputField, KeyTable) {
  const KeyCase cases[] = {
      {"cursor past the end starts after it", "abc", 10, 40, "<Enter>", "abc",
       13, 4, 0},
      {"cursor 0 starts at 1", "abc", 10, 0, "<Esc>", "abc", 27, 1, 0},
      {"cursor past the width starts on it", "abcde", 5, 9, "<Esc>", "abcde",
       27, 5, 0},
      {"typing inside inserts", "abc", 10, 2, "X<Enter>", "aXbc", 13, 3, 0},
      {"typing after the end appends", "abc", 10, 4, "de<Enter>", "abcde", 13,
       6, 0},
      {"typing into an empty field", "", 10, 1, "a<Enter>", "a", 13, 2, 0},
      {"the last cell keeps the cursor", "ab", 3, 3, "c<Enter>", "abc", 13, 3,
       0},
      {"a full field keeps refusing", "abcde", 5, 5, "xyz<Enter>", "abcde", 13,
       5, 3},
      {"a full field refuses inside too", "abcde", 5, 2, "x<Home>y<Enter>",
       "abcde", 13, 1, 2},
      {"26 and 0 are refused", "", 10, 1, "<Byte-26><Byte-0>a<Enter>", "a", 13,
       2, 2},
      {"other control characters are taken", "", 10, 1, "<Byte-1><Enter>",
       "\x01", 13, 2, 0},
      {"Left stops at 1", "abc", 10, 2, "<Left><Left><Left><Esc>", "abc", 27, 1,
       0},
      {"Right stops after the end", "abc", 10, 3, "<Right><Right><Esc>", "abc",
       27, 4, 0},
      {"Right stops at the width", "abcde", 5, 5, "<Right><Esc>", "abcde", 27,
       5, 0},
      {"Tab in a short text stops after it", "abcde", 10, 1, "<Tab><Esc>",
       "abcde", 27, 6, 0},
      {"Tab moves eight", "abcdefghijkl", 20, 1, "<Tab><Esc>", "abcdefghijkl",
       27, 9, 0},
      {"Tab stops at the width", "abcde", 5, 1, "<Tab><Esc>", "abcde", 27, 5,
       0},
      {"Home", "abc", 10, 3, "<Home><Esc>", "abc", 27, 1, 0},
      {"End after a short text", "abc", 10, 1, "<End><Esc>", "abc", 27, 4, 0},
      {"End in a full field: the last character", "abcde", 5, 1, "<End><Esc>",
       "abcde", 27, 5, 0},
      {"Backspace at 1 does nothing", "abc", 10, 1, "<Backspace><Enter>", "abc",
       13, 1, 0},
      {"Backspace removes before the cursor", "abc", 10, 3,
       "<Backspace><Enter>", "ac", 13, 2, 0},
      {"Backspace at the end", "abc", 10, 4, "<Backspace><Backspace><Enter>",
       "a", 13, 2, 0},
      {"Del inside goes on editing", "abc", 10, 2, "<Del><Enter>", "ac", 13, 2,
       0},
      {"Del on the last character ends", "abc", 10, 3, "<Del>", "ab", 83, 3, 0},
      {"Del after the end ends", "abc", 10, 4, "<Del>", "abc", 83, 4, 0},
      {"Del on the only character ends", "a", 10, 1, "<Del>", "", 83, 1, 0},
      {"Del in an empty field ends", "", 10, 1, "<Del>", "", 83, 1, 0},
      {"Del then typing after the end", "abc", 10, 1, "<Del><End>x<Enter>",
       "bcx", 13, 4, 0},
      {"Alt+Backspace brings the text back", "abc", 10, 4,
       "xy<Backspace><Home><Del><Alt-Backspace><Enter>", "abc", 13, 1, 0},
      {"Alt+Backspace on an emptied field does nothing", "ab", 10, 3,
       "<Backspace><Backspace><Alt-Backspace><Enter>", "", 13, 1, 0},
      {"Alt+Backspace then typing", "abc", 10, 4,
       "<Backspace><Alt-Backspace><End>d<Enter>", "abcd", 13, 5, 0},
      {"trailing blanks are dropped", "ab", 10, 3, "  <Enter>", "ab", 13, 5, 0},
      {"leading and inner blanks stay", "ab", 10, 1, " <End> c<Enter>", " ab c",
       13, 6, 0},
      {"unknown keys are ignored", "ab", 10, 1, "<F11><Alt-X><F12><Esc>", "ab",
       27, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Keys(c.keys);
    std::string text = c.text;
    // No case expects -1, so a field that returned without setting the key would fail.
    int key = -1;
    kv::CursorColumn = c.cursorIn;
    // The console counts beeps across the whole test, so each case starts from zero.
    console.beeps = 0;
    ASSERT_TRUE(Run(c.width, text, key));
    EXPECT_EQ(text, c.textOut);
    EXPECT_EQ(key, c.keyOut);
    EXPECT_EQ(kv::CursorColumn, c.cursorOut);
    EXPECT_EQ(console.beeps, c.beeps);
    // The field must end on the last key of the script; a key left over would also run into the
    // next case.
    EXPECT_EQ(console.Pending(), 0u);
  }
}

// Each key ends the field with its own code. The x typed first shows that the text edited so far
// is kept whichever key ends it, Esc included.
TEST_F(InputField, EndingKeysReturnTheirCodes) {
  const std::pair<const char*, int> keys[] = {
      {"Esc", 27},       {"F1", 59},     {"F2", 60},
      {"F3", 61},        {"F4", 62},     {"F5", 63},
      {"F6", 64},        {"F7", 65},     {"F8", 66},
      {"F9", 67},        {"F10", 68},    {"Enter", 13},
      {"PgUp", 73},      {"PgDn", 81},   {"Ctrl-Home", 119},
      {"Ctrl-End", 117}, {"Ctrl-Y", 25}, {"Shift-Ins", 1082},
      {"Up", 72},        {"Down", 80},   {"Ins", 82},
      {"Ctrl-U", 21},
  };
  for (const auto& [name, code] : keys) {
    SCOPED_TRACE(name);
    Keys(std::string("x<") + name + ">");
    std::string text = "ab";
    int key = -1;
    kv::CursorColumn = 3;
    ASSERT_TRUE(Run(10, text, key));
    EXPECT_EQ(key, code);
    EXPECT_EQ(text, "abx");
    EXPECT_FALSE(kv::pc::CursorVisible());
  }
}

TEST_F(InputField, PlainModeDrawsInTheFieldsOwnAttribute) {
  // Replaces the attribute 48 from SetUp under the field, so that drawing with any fixed colour of
  // its own would show.
  for (int c = 10; c <= 19; ++c) kv::pc::PutCell(5, c, '.', 112);
  std::vector<std::string> shown;
  std::vector<std::string> cursors;
  console.onWait = [&] {
    shown.push_back(Chars(5, 10, 19));
    int row, col;
    kv::pc::GetCursor(row, col);
    cursors.push_back(std::to_string(row) + "," + std::to_string(col) +
                      (kv::pc::CursorVisible() ? " on" : " off"));
  };
  // Position 3 is screen column 12, that is 10 + 3 - 1. Backspace takes b and steps to 11, Del
  // takes c, and X goes in before d. The insertion also pushes the two blanks left by the
  // deletions one cell right, which is why the last row shows five dots and not six.
  Keys("<Backspace><Del>X<Esc>");
  std::string text = "abcd";
  int key = 0;
  kv::CursorColumn = 3;
  ASSERT_TRUE(Run(10, text, key));
  // Each deletion moves a blank in over the character that moved away;
  // the cells past the text keep what they showed.
  EXPECT_EQ(shown, (std::vector<std::string>{"abcd......", "acd ......",
                                             "ad  ......", "aXd  ....."}));
  EXPECT_EQ(cursors, (std::vector<std::string>{"5,12 on", "5,11 on", "5,11 on",
                                               "5,12 on"}));
  for (int c = 10; c <= 19; ++c) EXPECT_EQ(kv::pc::ReadAttr(5, c), 112);
  EXPECT_EQ(text, "aXd");
  EXPECT_FALSE(kv::pc::CursorVisible());
  // Nothing of the editor's title bar is touched in plain mode.
  EXPECT_EQ(Chars(1, 39, 39), " ");
  EXPECT_EQ(Chars(1, 56, 58), "   ");
}

// A Del that ends the field leaves its six cells, columns 10 to 15, blank even though "a" is
// returned in the text. The dots at 9 and 16 show that the blanking stays within the width.
TEST_F(InputField, DelThatEndsTheFieldBlanksIt) {
  Keys("<Del>");
  std::string text = "ab";
  int key = 0;
  kv::CursorColumn = 2;
  ASSERT_TRUE(Run(6, text, key));
  EXPECT_EQ(key, 83);
  EXPECT_EQ(text, "a");
  EXPECT_EQ(Chars(5, 9, 16), ".      .");
  EXPECT_EQ(kv::pc::ReadAttr(5, 12), 48);
  EXPECT_FALSE(kv::pc::CursorVisible());
}

TEST_F(InputField, EditorLineModeMarksTheFirstChangeAndShowsTheColumn) {
  std::vector<std::string> marks, figures;
  console.onWait = [&] {
    marks.push_back(Chars(1, 39, 39));
    figures.push_back(Chars(1, 56, 58));
    // Put something else where the mark goes: the field must not print it
    // again once it has.
    if (marks.back() == "*") kv::pc::PutCell(1, 39, '#', 48);
  };
  // End goes to 5 and Left to 4; x and y are inserted there, giving 5 and 6, and Home goes to 1.
  // The mark first shows at the fourth wait, the one after x.
  Keys("<End><Left>xy<Home><Esc>");
  std::string text = "ab;c";
  int key = 0;
  kv::CursorColumn = -2;
  ASSERT_TRUE(Run(80, text, key));
  EXPECT_EQ(marks, (std::vector<std::string>{" ", " ", " ", "*", "#", "#"}));
  // The figure is the cursor's column in the line, wherever the field is.
  EXPECT_EQ(figures, (std::vector<std::string>{" 2 ", " 5 ", " 4 ", " 5 ",
                                               " 6 ", " 1 "}));
  EXPECT_EQ(text, "ab;xyc");
  EXPECT_EQ(kv::CursorColumn, 1);
  // Drawn as a document line over the field's width: the comment in the
  // second colour, blanks after it.
  EXPECT_EQ(Chars(5, 10, 16), "ab;xyc ");
  // Attribute 30 for "ab", then 27 from the semicolon on, the typed x and y included.
  const int attrs[] = {30, 30, 27, 27, 27, 27};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(kv::pc::ReadAttr(5, 10 + i), attrs[i]);
}

// Cursor moves in an empty line, and Alt+Backspace with nothing to bring back, do not count as a
// change.
TEST_F(InputField, EditorLineModeWithoutChangeLeavesNoMark) {
  Keys("<Right><Left><Home><End><Alt-Backspace><Enter>");
  std::string text = "";
  int key = 0;
  kv::CursorColumn = -1;
  ASSERT_TRUE(Run(80, text, key));
  EXPECT_EQ(Chars(1, 39, 39), " ");
  EXPECT_EQ(Chars(1, 56, 58), " 1 ");
  EXPECT_EQ(key, 13);
}

TEST_F(InputField, EditorLineModeTakesTabsAndLinesOfAnyLength) {
  // A tab is typed as a character; a full window's width is no limit.
  Keys("<End>y<Tab>z<Esc>");
  std::string text(80, 'x');
  int key = 0;
  kv::CursorColumn = -1;
  ASSERT_TRUE(Run(80, text, key));
  EXPECT_EQ(text, std::string(80, 'x') + "y\tz");
  // After the tab's stop at 88: the cursor's column 90, every digit shown.
  EXPECT_EQ(Chars(1, 55, 59), "  90 ");
  // The column is counted on the screen, not in characters: y stands at 81, the tab fills 82 to
  // 88, z is at 89 and the cursor at 90, though the text has only 83 characters.
  EXPECT_EQ(kv::CursorColumn, 90);
}

// The first Del removes c, the last character, and editing goes on, where a plain field would have
// ended. The second finds nothing under the cursor at 3 and ends with 83.
TEST_F(InputField, DelDeletesTheCharacterUnderItAndEndsOnlyPastTheText) {
  Keys("<Del><Del>");
  std::string text = "abc";
  int key = 0;
  kv::CursorColumn = -3;
  ASSERT_TRUE(Run(80, text, key));
  EXPECT_EQ(key, 83);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(kv::CursorColumn, 3);
}

}  // namespace

namespace {

// The painter needs no keys and no watching, so a plain script console serves; as above, it is
// unhooked before it is destroyed.
class LinePainter : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::pc::SetConsole(&console);
    kv::pc::SetScreenSize(25);
  }
  void TearDown() override { kv::pc::SetConsole(nullptr); }
  kv::pc::ScriptConsole console;
};

// Columns 75 to 80 take "abcdef", and row 6 goes on with g, h and then the semicolon in column 3,
// where the colour changes from 30 to 27.
TEST_F(LinePainter, TheCommentGoesOnWhereTheTextWraps) {
  // From column 75 the text runs on to the next row, the comment with it.
  kv::DrawLineVC(5, 75, "abcdefgh;ij");
  // Row, column and expected attribute; the character expected in each cell is at the same index
  // in chars.
  const int cells[][3] = {{5, 75, 30}, {5, 80, 30}, {6, 1, 30},
                          {6, 2, 30},  {6, 3, 27},  {6, 5, 27}};
  const char chars[] = "afgh;j";
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(kv::pc::ReadChar(cells[i][0], cells[i][1]), chars[i]) << i;
    EXPECT_EQ(kv::pc::ReadAttr(cells[i][0], cells[i][1]), cells[i][2]) << i;
  }
  EXPECT_EQ(kv::pc::ReadAttr(6, 6), 7);
  int row, col;
  kv::pc::GetCursor(row, col);
  // Row 5, column 75 as one number: after painting, the cursor stands where the text starts, not
  // where it ends.
  EXPECT_EQ(row * 100 + col, 575);
}

// Byte 255 neither ends the line nor changes its colour: it takes 30 before the semicolon and 27
// after it. The seventh cell, just past the six bytes, reads 7.
TEST_F(LinePainter, ByteTwoFiftyFiveIsPaintedAsItIs) {
  kv::DrawLineVC(3, 1, std::string("a\xff;b\xff\xff", 6));
  const int attrs[] = {30, 30, 27, 27, 27, 27, 7};
  for (int c = 1; c <= 7; ++c) EXPECT_EQ(kv::pc::ReadAttr(3, c), attrs[c - 1]);
  EXPECT_EQ(kv::pc::ReadChar(3, 2), 0xFF);
  EXPECT_EQ(kv::pc::ReadChar(3, 3), ';');
  EXPECT_EQ(kv::pc::ReadChar(3, 6), 0xFF);
}

// Columns 79 and 80 of the last row take a and b; the semicolon and c would fall on row 26. The b
// must keep both its character and the text's colour.
TEST_F(LinePainter, ACommentPastTheLastRowIsDropped) {
  kv::DrawLineVC(25, 79, "ab;c");
  EXPECT_EQ(kv::pc::ReadChar(25, 80), 'b');
  EXPECT_EQ(kv::pc::ReadAttr(25, 80), 30);
}

}  // namespace
