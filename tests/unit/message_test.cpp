#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_script.h"
#include "platform/console/script_console.h"
#include "platform/console/video.h"
#include "platform/process/errors.h"
#include "screen_fixture.h"
#include "shared.h"
#include "shell/state.h"
#include "widgets/widgets.h"

namespace {

class MessageBox : public screentest::WidgetTest<kv::pc::ScriptConsole> {
 protected:
  void Press(const std::vector<std::string>& names, bool ahead = false) {
    std::string script;
    for (const auto& n : names) script += (ahead ? "~<" : "<") + n + ">";
    ASSERT_NO_THROW(kvtest::QueueKeys(script, console)) << script;
  }

  std::string Row(int row, int col1, int col2) {
    std::string s;
    for (int c = col1; c <= col2; ++c) s += char(kv::pc::ReadChar(row, c));
    return s;
  }
};

int SaveQuestion() {
  return kv::MessageVC(" Edit ", " ", " Save ", " Don't save ",
                       " Continue editing ", 6);
}

TEST_F(MessageBox, SaveQuestionAnswersByButtonAndRestoresTheScreen) {
  struct Case {
    std::vector<std::string> keys;
    int result;
  } cases[] = {
      {{"Enter"}, 1},
      {{"Right", "Enter"}, 2},
      {{"Right", "Right", "Enter"}, 3},
      {{"Right", "Right", "Right", "Enter"}, 1},  // wraps to the first
      {{"Left", "Enter"}, 3},                     // wraps to the last
      {{"Left", "Left", "Enter"}, 2},
      {{"Esc"}, 3},
      {{"Right", "F10"}, 3},
      {{"Left", "Left", "Esc"}, 3},
      {{"Tab", "Ctrl-A", "Down", "F7", "Enter"}, 1},  // others do nothing
  };
  std::vector<uint8_t> before = kv::pc::VideoMemory();
  for (const auto& c : cases) {
    Press(c.keys);
    EXPECT_EQ(SaveQuestion(), c.result) << c.keys.size() << " keys";
    EXPECT_EQ(console.Pending(), 0u);
    EXPECT_EQ(kv::pc::VideoMemory(), before);
  }
}

TEST_F(MessageBox, TheChangesButtonOnARowOfItsOwn) {
  // " Changes " as a fourth button of the save question (answer 4) and a
  // third of the changed-on-disk one (answer 3), alone on the row below:
  // Down goes to it, Up, Left and Right back to where Down was pressed;
  // the row's keys answer as they did without it.
  struct Case {
    int code;
    std::vector<std::string> keys;
    int result;
  } cases[] = {
      {6, {"Down", "Enter"}, 4},
      {6, {"Right", "Down", "Down", "Enter"}, 4},
      {6, {"Left", "Enter"}, 3},
      {6, {"Right", "Right", "Right", "Enter"}, 1},
      {6, {"Right", "Down", "Up", "Enter"}, 2},
      {6, {"Left", "Down", "Right", "Enter"}, 3},
      {6, {"Up", "Enter"}, 1},  // Up on the row does nothing
      {6, {"Down", "Esc"}, 3},
      {10, {"Enter"}, 2},
      {10, {"Down", "Enter"}, 3},
      {10, {"Right", "Enter"}, 1},
      {10, {"Down", "Left", "Enter"}, 2},
      {10, {"Down", "F10"}, 2},
  };
  std::vector<uint8_t> before = kv::pc::VideoMemory();
  for (const auto& c : cases) {
    Press(c.keys);
    const int answer =
        c.code == 6 ? kv::MessageVC(" Edit ", " Changes ", " Save ",
                                    " Don't save ", " Continue editing ", 6)
                    : kv::MessageVC(" Edit ", " Changes ", " Save anyway ",
                                    " Continue editing ", "", 10);
    EXPECT_EQ(answer, c.result) << c.code << ", " << c.keys.size() << " keys";
    EXPECT_EQ(kv::pc::VideoMemory(), before);
  }
  // Waiting on it: the lone button grey under the row, the box a row taller.
  Press({"Down"});
  EXPECT_THROW(kv::MessageVC(" Edit ", " Changes ", " Save ", " Don't save ",
                             " Continue editing ", 6),
               kv::ScriptEnd);
  EXPECT_EQ(Row(10, 37, 45), " Changes ");
  for (int c = 22; c <= 59; ++c) EXPECT_EQ(kv::pc::ReadAttr(9, c), 79) << c;
  for (int c = 37; c <= 45; ++c) EXPECT_EQ(kv::pc::ReadAttr(10, c), 112) << c;
  EXPECT_EQ(kv::pc::ReadChar(11, 19), 0xC8);  // the inner frame's corner
}

TEST_F(MessageBox, QuestionsIgnoreKeysTypedBeforeTheyShowed) {
  // Keys typed before a question would have answered it unseen (saved, or
  // saved over another program's changes); only the keys after it count.
  Press({"Enter", "Esc", "Right"}, /*ahead=*/true);
  Press({"Right", "Enter"});
  EXPECT_EQ(SaveQuestion(), 2);
  EXPECT_EQ(console.Pending(), 0u);

  Press({"Left", "Enter"}, /*ahead=*/true);
  Press({"Right", "Right", "Enter"});
  EXPECT_EQ(kv::MessageVC(" Edit ", " ", " Save anyway ", " Continue editing ",
                          "", 10),
            2);
  EXPECT_EQ(console.Pending(), 0u);
}

TEST_F(MessageBox, SaveQuestionHighlightsOnlyTheSelectedButton) {
  // Wait on the second button: its columns grey, the rest of the row red.
  Press({"Right"});
  EXPECT_THROW(SaveQuestion(), kv::ScriptEnd);
  EXPECT_EQ(Row(9, 22, 59), " Save   Don't save   Continue editing ");
  for (int c = 22; c <= 59; ++c)
    EXPECT_EQ(kv::pc::ReadAttr(9, c), c >= 29 && c <= 40 ? 112 : 79) << c;
}

TEST_F(MessageBox, WaitingNoticesIgnoreTypeAheadAndOtherKeys) {
  for (int code : {2, 4, 5, 8}) {
    for (const char* dismiss : {"Enter", "Esc", "F10"}) {
      Press({"Enter", "Esc"}, /*ahead=*/true);
      Press({"Down", "Ctrl-A", "Left", dismiss, "Enter"});
      EXPECT_EQ(kv::MessageVC(" Edit ", "mail.cfg", " Ok ", "", "", code), 0);
      // The dismissing key was the last one read.
      ASSERT_EQ(console.Pending(), 1u) << code << " " << dismiss;
      Press({"Esc"});
      console.DiscardTypeAhead();
      while (console.Pending()) console.WaitKey();
    }
  }
}

TEST_F(MessageBox, ProgressAndUnknownCodesLeaveTheKeysAlone) {
  // They ask nothing, so keys typed meanwhile are kept for what follows.
  std::vector<uint8_t> before = kv::pc::VideoMemory();
  Press({"Enter"}, /*ahead=*/true);
  for (int code : {0, 9, -1, 1000}) {
    EXPECT_EQ(kv::MessageVC(" Edit ", "x", " Ok ", "", "", code), 0);
    EXPECT_EQ(kv::pc::VideoMemory(), before) << code;
  }
  for (int code : {1, 3, 7})
    EXPECT_EQ(kv::MessageVC(" Edit ", "x", "", "", "", code), 0);
  EXPECT_EQ(console.waits, 0);
  EXPECT_EQ(console.Pending(), 1u);
}

TEST_F(MessageBox, LongFileNamesStayInsideTheFrame) {
  // The end of the name is kept behind "..."; the double frame's sides
  // (0xBA) are not overwritten.
  const std::string name = "configurations/very/long/path-name.cfg";
  struct Case {
    int code, row, left, right;
    std::string shown;
  } cases[] = {
      {3, 9, 31, 50, "...g/path-name.cfg"},
      {7, 9, 31, 49, " ...path-name.cfg"},
      {4, 13, 28, 53, " .../long/path-name.cfg "},
      {5, 13, 29, 51, " ...ong/path-name.cfg"},
      {8, 13, 29, 51, " ...ong/path-name.cfg"},
  };
  for (const auto& c : cases) {
    Press({"Enter"});
    kv::MessageVC(" Edit ", name, " Ok ", "", "", c.code);
    EXPECT_EQ(kv::pc::ReadChar(c.row, c.left), 0xBA) << c.code;
    EXPECT_EQ(kv::pc::ReadChar(c.row, c.right), 0xBA) << c.code;
    std::string inside = Row(c.row, c.left + 1, c.right - 1);
    EXPECT_EQ(inside, c.shown) << c.code;
  }
}

TEST_F(MessageBox, NamesThatFitAreShownWhole) {
  // 18, 16, 22 and 20 characters are the widest names of codes 3, 7, 4, 5.
  struct Case {
    int code, row;
    size_t len;
  } cases[] = {{3, 9, 18}, {7, 9, 16}, {4, 13, 22}, {5, 13, 20}};
  for (const auto& c : cases) {
    std::string name = "n" + std::string(c.len - 2, 'x') + "e";
    Press({"Enter"});
    kv::MessageVC(" Edit ", name, " Ok ", "", "", c.code);
    EXPECT_NE(Row(c.row, 1, 80).find(name), std::string::npos) << c.code;
  }
}

}  // namespace
