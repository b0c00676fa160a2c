#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "key_script.h"
#include "platform/console/script_console.h"
#include "platform/console/video.h"
#include "platform/process/pool.h"
#include "screen_fixture.h"
#include "shared.h"
#include "shell/state.h"
#include "widgets/widgets.h"

namespace {

// Lets a test look at (or mark) the screen each time the list box waits.
class WatchingConsole : public kv::pc::ScriptConsole {
 public:
  std::function<void(int wait)> onWait;
  kv::pc::RawKey WaitKey() override {
    if (onWait && Pending()) onWait(waits + 1);
    return ScriptConsole::WaitKey();
  }
};

class ListBox : public screentest::WidgetTest<WatchingConsole> {
 protected:
  // Key names (Name*N for N presses), or "text" typed as characters.
  void Press(const std::vector<std::string>& keys) {
    std::string script;
    for (const auto& k : keys) script += k[0] == '"' ? k : "<" + k + ">";
    ASSERT_NO_THROW(kvtest::QueueKeys(script, console)) << script;
  }

  void Fill(int n) {
    entries.Dim(n);
    for (int k = 1; k <= n; ++k) entries[k] = "Entry " + std::to_string(k);
  }

  std::string Text(int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len; ++c) s += char(kv::pc::ReadChar(row, c));
    return s;
  }

  kv::TextArray entries{80, ""};
};

TEST_F(ListBox, KeysMoveTheBarAndTheWindow) {
  struct Case {
    int n, rows, index;
    std::vector<std::string> keys;
    int rowsOut, indexOut, key;
  } cases[] = {
      {25, 10, 0, {"Enter"}, 10, 1, 13},
      {25, 10, 25, {"Enter"}, 10, 25, 13},
      {25, 10, 20, {"Esc"}, 10, 20, 27},
      {25, 10, 30, {"F10"}, 10, 25, 68},  // beyond the end: the last entry
      {25, 10, -3, {"Enter"}, 10, 1, 13},
      {25, 10, 0, {"Down", "Down", "Up", "Enter"}, 10, 2, 13},
      {25, 10, 0, {"Down*12", "Enter"}, 10, 13, 13},  // scrolls at the edge
      {25, 10, 20, {"Up*5", "Enter"}, 10, 15, 13},    // entries 16-25, bar 5
      {25, 10, 0, {"Up", "Enter"}, 10, 1, 13},
      {25, 10, 25, {"Down", "Enter"}, 10, 25, 13},
      {25, 10, 5, {"PgUp", "Enter"}, 10, 1, 13},
      {25, 10, 15, {"PgUp", "Enter"}, 10, 6, 13},  // the old first stays
      {14, 10, 0, {"PgDn", "Enter"}, 10, 14, 13},
      {25, 10, 0, {"PgDn", "Enter"}, 10, 19, 13},    // entries 10-19
      {25, 10, 0, {"PgDn*2", "Enter"}, 10, 25, 13},  // stops at the end
      {25, 10, 0, {"PgDn*3", "PgUp", "Enter"}, 10, 7, 13},
      {25, 10, 0, {"Down*3", "Home", "Enter"}, 10, 4, 13},  // already at top
      {25, 10, 0, {"End", "Enter"}, 10, 25, 13},
      {25, 10, 0, {"Ctrl-End", "Up", "Ctrl-Home", "Enter"}, 10, 1, 13},
      {25, 10, 25, {"Up*3", "End", "Enter"}, 10, 22, 13},  // already at end
      {5, 10, 0, {"Down*2", "PgDn", "End", "Enter"}, 5, 3, 13},
      {5, 10, 4, {"PgUp", "Home", "Enter"}, 5, 4, 13},
      {25, 10, 0, {"\"a\"", "Tab", "Left", "Ins", "Enter"}, 10, 1, 13},
  };
  for (const auto& c : cases) {
    Fill(c.n);
    Press(c.keys);
    int rows = c.rows, index = c.index, key = 0;
    kv::ListVC(" Files ", entries, 5, 12, rows, index, key);
    EXPECT_EQ(rows, c.rowsOut);
    EXPECT_EQ(index, c.indexOut) << "index " << c.index << " " << c.keys[0];
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(console.Pending(), 0u);
  }
}

TEST_F(ListBox, AnEmptyListClosesAtOnce) {
  Fill(0);
  int rows = 10, index = 3, key = 0;
  std::vector<uint8_t> before = kv::pc::VideoMemory();
  kv::ListVC(" Files ", entries, 5, 12, rows, index, key);
  EXPECT_EQ(key, 27);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(console.waits, 0);
  EXPECT_EQ(kv::pc::VideoMemory(), before);
}

TEST_F(ListBox, ClosingPutsTheScreenBack) {
  Fill(25);
  std::vector<uint8_t> before = kv::pc::VideoMemory();
  for (const char* k : {"Enter", "Esc", "F10"}) {
    Press({"Down*11", "PgDn", k});
    int rows = 10, index = 0, key = 0;
    kv::ListVC(" Files ", entries, 5, 12, rows, index, key);
    EXPECT_EQ(kv::pc::VideoMemory(), before) << k;
  }
}

TEST_F(ListBox, AMoveAtTheEdgeScrollsInsteadOfRedrawing) {
  // Entries on rows 10-19 from column 18; a mark placed in the list area
  // moves with a scroll and would vanish with a full redraw.
  Fill(25);
  std::vector<std::string> seen;
  console.onWait = [&](int wait) {
    if (wait == 10) kv::pc::PutCell(15, 60, '#', 48);
    if (wait == 11 || wait == 21) {
      seen.push_back(Text(10, 18, 8) + "|" + Text(19, 18, 8) + "|" +
                     char(kv::pc::ReadChar(14, 60)) +
                     char(kv::pc::ReadChar(15, 60)) +
                     char(kv::pc::ReadChar(16, 60)));
    }
    if (wait == 11) {
      EXPECT_EQ(kv::pc::ReadAttr(19, 17), 7);  // the bar stays on row 10
    }
    if (wait == 12) {
      EXPECT_EQ(kv::pc::ReadAttr(18, 17), 7);
    }
    if (wait == 21) {
      EXPECT_EQ(kv::pc::ReadAttr(10, 17), 7);
    }
  };
  // Down to the last row, one more to scroll up; Up to the first row and
  // one more to scroll back down.
  Press({"Down*10", "Up*9", "Up", "Enter"});
  int rows = 10, index = 0, key = 0;
  kv::ListVC(" Files ", entries, 5, 12, rows, index, key);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "Entry 2 |Entry 11|#  ");
  EXPECT_EQ(seen[1], "Entry 1 |Entry 10| # ");
  EXPECT_EQ(index, 1);
}

TEST_F(ListBox, SearchFindsFromTheBarAndWraps) {
  Fill(25);
  entries[3] = "alpha";
  entries[18] = "Beta and more";
  struct Case {
    int index;
    std::vector<std::string> keys;
    int indexOut;
  } cases[] = {
      {0, {"F7", "\"BETA\"", "Enter", "Enter"}, 18},   // window stops at 25
      {20, {"F7", "\"alpha\"", "Enter", "Enter"}, 3},  // wraps to the start
      {3, {"F7", "\"alpha\"", "Enter", "Enter"}, 3},   // the entry under bar
      {20, {"F7", "\"entry 2\"", "Enter", "Enter"}, 20},
      {21, {"F7", "\"entry 2\"", "Enter", "Enter"}, 21},
      {26, {"F7", "\"entry 2\"", "Enter", "Enter"}, 25},
      {5, {"F7", "\"zzz\"", "Enter", "Enter", "Enter"}, 5},  // not found
      {5, {"F7", "Enter", "Enter"}, 5},                      // empty text
      {5, {"F7", "\"alpha\"", "Esc", "Enter"}, 5},           // prompt left
  };
  for (const auto& c : cases) {
    kv::SearchText.clear();
    kv::CursorColumn = 0;
    Press(c.keys);
    int rows = 10, index = c.index, key = 0;
    kv::ListVC(" Files ", entries, 5, 12, rows, index, key);
    EXPECT_EQ(index, c.indexOut) << "from " << c.index << " " << c.keys[1];
    EXPECT_EQ(console.Pending(), 0u) << "from " << c.index << " " << c.keys[1];
  }
}

TEST_F(ListBox, AFailedSearchLeavesTheWindowAsItWas) {
  Fill(25);
  std::vector<uint8_t> open, after;
  console.onWait = [&](int wait) {
    if (wait == 2) open = kv::pc::VideoMemory();  // after one Down
    if (wait == 8) after = kv::pc::VideoMemory();
  };
  // Down, F7, "zzz" (3 keys), Enter at the prompt, Enter at the notice.
  Press({"Down", "F7", "\"zzz\"", "Enter", "Enter", "Esc"});
  int rows = 10, index = 0, key = 0;
  kv::ListVC(" Files ", entries, 5, 12, rows, index, key);
  EXPECT_FALSE(open.empty());
  EXPECT_EQ(after, open);
  EXPECT_EQ(index, 2);
}

}  // namespace
