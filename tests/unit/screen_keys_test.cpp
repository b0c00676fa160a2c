#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_script.h"
#include "platform/console/console.h"
#include "platform/console/keynames.h"
#include "platform/console/script_console.h"
#include "platform/console/video.h"
#include "platform/process/errors.h"
#include "platform/process/settings.h"
#include "platform/process/testhooks.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "screen_fixture.h"

namespace {

using kv::pc::RawKey;
using screentest::Screen;

TEST_F(Screen, KeyVCCodes) {
  const struct {
    RawKey key;
    int code, ch;
  } cases[] = {
      {{'a', 30}, 0, 'a'},
      {{'0', 11}, 0, '0'},        // no Shift: a digit
      {{'A', 30, true}, 0, 'A'},  // Shift matters for Ins and 0 only
      {{0xA0, 0}, 0, 0xA0},       // Cyrillic letters
      {{0xAF, 0}, 0, 0xAF},
      {{0xE0, 0}, 0, 0xE0},
      {{0xF1, 0}, 0, 0xF1},
      {{1, 30}, 0, 1},  // Ctrl+A: a character
      {{255, 0}, 0, 255},
      {{8, 14}, 8, 0},     // Backspace
      {{9, 15}, 9, 0},     // Tab
      {{13, 28}, 13, 0},   // Enter
      {{21, 22}, 21, 0},   // Ctrl+U
      {{25, 21}, 25, 0},   // Ctrl+Y
      {{27, 1}, 27, 0},    // Esc
      {{0, 25}, 25, 0},    // Alt+P is reported as Ctrl+Y
      {{0, 21}, 21, 0},    // Alt+Y as Ctrl+U
      {{0, 59}, 59, 0},    // F1
      {{0, 68}, 68, 0},    // F10
      {{0, 82}, 82, 0},    // Ins
      {{0, 83}, 83, 0},    // Del
      {{0, 117}, 117, 0},  // Ctrl+End
      {{0, 119}, 119, 0},  // Ctrl+Home
      {{0, 14}, 14, 0},    // Alt+Backspace
      {{0, 133}, 133, 0},  // F11: any other extended key
      {{0, 82, true}, kv::ShiftInsCode, 0},
      {{'0', 82, true}, kv::ShiftInsCode, 0},  // Shift+Ins with Num Lock on
      {{0, 83, true}, 83, 0},                  // Shift+Del stays Del
      {{0, 72, true}, kv::ShiftUpCode, 0},
      {{0, 80, true}, kv::ShiftDownCode, 0},
      {{0, 75, true}, 75, 0},  // Shift+Left stays Left
      {{'8', 0, true}, 0, '8'},
  };
  for (const auto& c : cases) {
    console.Press(c.key);
    int code = -1, ch = -1;
    kv::KeyVC(code, ch);
    EXPECT_EQ(code, c.code) << c.key.ascii << "/" << c.key.scan;
    EXPECT_EQ(ch, c.ch) << c.key.ascii << "/" << c.key.scan;
  }
}

TEST_F(Screen, KeyVCTakesKeysThatArrivedTogetherInOrder) {
  // Keys typed while the program was busy are not lost: only a question
  // drops them.
  console.TypeAhead({'x', 45});
  console.TypeAhead({0, 80});
  console.Press({'y', 21});
  int code, ch;
  kv::KeyVC(code, ch);
  EXPECT_EQ(ch, 'x');
  kv::KeyVC(code, ch);
  EXPECT_EQ(code, 80);
  kv::KeyVC(code, ch);
  EXPECT_EQ(ch, 'y');
  EXPECT_THROW(kv::KeyVC(code, ch), kv::ScriptEnd);  // blocks for a key
  EXPECT_EQ(console.waits, 4);
}

TEST_F(Screen, KeyVCShiftInsFromTheKeyNames) {
  console.Press(*kv::pc::KeyOfName("Shift-Ins"));
  console.Press(*kv::pc::KeyOfName("Ins"));
  int code, ch;
  kv::KeyVC(code, ch);
  EXPECT_EQ(code, 1082);
  kv::KeyVC(code, ch);
  EXPECT_EQ(code, 82);
}

// The names of the keys the key scripts and --keys know, each read back as
// the code KeyVC reports and named again as it was written.
TEST_F(Screen, KeyNamesGiveTheirCodes) {
  const struct {
    const char* name;
    int code, ch;
  } cases[] = {
      {"Shift-Up", kv::ShiftUpCode, 0},
      {"Shift-Down", kv::ShiftDownCode, 0},
      {"Shift-F1", 84, 0},
      {"Shift-F7", 90, 0},
      {"Shift-F10", 93, 0},
      {"Ctrl-PgUp", 132, 0},
      {"Ctrl-PgDn", 118, 0},
      {"Alt-L", 38, 0},
      {"Alt-E", 18, 0},
      {"Ctrl-A", 0, 1},
      {"Ctrl-F", 0, 6},
      {"Ctrl-L", 0, 12},
      {"Ctrl-O", 0, 15},
      {"Ctrl-Q", 0, 17},
      {"Ctrl-S", 0, 19},
      {"Ctrl-V", 0, 22},
      {"Ctrl-W", 0, 23},
      {"Ctrl-X", 0, 24},
      {"Ctrl-Z", 0, 26},
      {"Tab", 9, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::QueueKeys(std::string("<") + c.name + ">", console);
    int code = -1, ch = -1;
    kv::KeyVC(code, ch);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(ch, c.ch);
    EXPECT_EQ(kv::pc::NameOfKey(*kv::pc::KeyOfName(c.name)), c.name);
  }
  // Ctrl+I is Tab's byte, Ctrl+M Enter's.
  kvtest::QueueKeys("<Ctrl-I><Ctrl-M>", console);
  int code = -1, ch = -1;
  kv::KeyVC(code, ch);
  EXPECT_EQ(code, 9);
  kv::KeyVC(code, ch);
  EXPECT_EQ(code, 13);
  // A Shift that changes nothing keeps the key's name.
  EXPECT_EQ(kv::pc::NameOfKey({0, 75, true}), "Left");
  EXPECT_EQ(kv::pc::NameOfKey({0, 86, false}), "Shift-F3");
}

// The screen is as large as the terminal, from 80 x 24 on; a smaller one
// gets the least screen (the terminal shows its notice over it).
TEST_F(Screen, RowsVCAndColumnsVCFromTheTerminalSize) {
  const struct {
    int rows, cols, screenRows, screenCols;
  } cases[] = {{25, 80, 25, 80},   {24, 80, 24, 80}, {28, 80, 28, 80},
               {43, 80, 43, 80},   {50, 80, 50, 80}, {30, 100, 30, 100},
               {43, 132, 43, 132}, {20, 70, 24, 80}, {60, 300, 60, 300}};
  for (const auto& c : cases) {
    console.SetSize(c.rows, c.cols);
    kv::pc::PlaceCursor(7, 9);
    EXPECT_EQ(kv::RowsVC(), c.screenRows) << c.rows;
    EXPECT_EQ(kv::ColumnsVC(), c.screenCols) << c.cols;
    int row, col;
    kv::pc::GetCursor(row, col);
    EXPECT_EQ(row, 7);  // nothing is probed with the cursor
    EXPECT_EQ(col, 9);
  }
}

TEST_F(Screen, HomeDirVC) {
  const std::string deep =
      "/srv/" + std::string(200, 'd') + "/" + std::string(100, 'e') + "/";
  const struct {
    std::string exe, marker, home;
  } cases[] = {
      {"/usr/local/bin/kvedit", "valgrind", "/usr/local/bin/"},
      {"/kvedit", "valgrind", "/"},
      {"kvedit", "valgrind", ""},
      {"/opt/My Tools/kvedit", "valgrind", "/opt/My Tools/"},
      {"/usr/lib/valgrind/memcheck-amd64-linux", "valgrind", ""},
      {"/opt/VALGRIND/kvedit", "valgrind", "/opt/VALGRIND/"},  // exact case
      {"/opt/dev/QBX/kvedit", "QBX", ""},
      {"/opt/valgrind/kvedit", "", "/opt/valgrind/"},  // no marker
      {deep + "kvedit", "valgrind", deep},             // never cut
  };
  for (const auto& c : cases) {
    kv::pc::Settings s = settings;
    s.devHost = c.marker;
    kv::pc::UseSettings(s);
    kv::pc::SetProgramPathOverride(c.exe);
    EXPECT_EQ(kv::HomeDirVC(), c.home) << c.exe;
  }
}

TEST_F(Screen, FileNameVC) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"/etc/cfg/mail.ctl", "mail.ctl"},
      {"mail.ctl", "mail.ctl"},
      {"/etc/cfg/", ""},
      {"/mail.ctl", "mail.ctl"},
      {"cfg/sub/korvel.cfg", "korvel.cfg"},
      {"c:\\cfg\\mail.ctl", "c:\\cfg\\mail.ctl"},  // "\" is no separator
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(kv::FileNameVC(c.path), c.name);
}

// The key bar as its table reads: key numbers in 7 (the blank before each
// from 2 on too), the three labels and every other cell in 48.
void ExpectKeyBar(int row) {
  std::string chars(80, ' ');
  std::vector<int> attrs(80, 48);
  auto put = [&](int col, const std::string& text, int attr) {
    for (size_t i = 0; i < text.size(); ++i) {
      chars[col - 1 + i] = text[i];
      attrs[col - 1 + i] = attr;
    }
  };
  put(1, "1", 7);
  const int numberCols[] = {8, 16, 24, 32, 40, 48, 56, 64, 72};
  for (int k = 2; k <= 10; ++k)
    put(numberCols[k - 2], " " + std::to_string(k), 7);
  put(2, "Help", 48);
  put(50, "Search", 48);
  put(75, "Quit", 48);
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(kv::pc::ReadChar(row, c), uint8_t(chars[c - 1])) << "col " << c;
    EXPECT_EQ(kv::pc::ReadAttr(row, c), attrs[c - 1]) << "col " << c;
  }
}

TEST_F(Screen, FrameVC) {
  const std::string title = " KORVEL Configurations Editor";
  for (int rows : {25, 43, 50}) {
    console.SetSize(rows, 80);
    UseRows(rows);
    Pattern();
    kv::FrameVC(title);
    auto first = kv::pc::VideoMemory();
    EXPECT_EQ(Chars(1, 1, 80), title + std::string(80 - 29, ' '));
    EXPECT_EQ(Attrs(1, 1, 80), std::vector<int>(80, 48));
    for (int r = 2; r < rows; ++r) {
      EXPECT_EQ(Chars(r, 1, 80), std::string(80, ' ')) << r;
      EXPECT_EQ(Attrs(r, 1, 80), std::vector<int>(80, 16)) << r;
    }
    ExpectKeyBar(rows);
    int row, col;
    kv::pc::GetCursor(row, col);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);
    kv::FrameVC(title);
    EXPECT_EQ(kv::pc::VideoMemory(), first) << rows;
  }
}

}  // namespace
