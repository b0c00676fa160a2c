#include "platform/terminal/terminal_output.h"

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using kv::pc::Charset;
using kv::pc::ColourDepth;
using kv::pc::TermCaps;
using kv::pc::TerminalOutput;

// xterm-256color's capabilities, loaded without a terminal, on a tty that
// sends LF as it is (as the console sets it).
TermCaps Xterm() {
  int fd = open("/dev/null", O_WRONLY);
  int err = 0;
  bool ok = setupterm(const_cast<char*>("xterm-256color"), fd, &err) == OK;
  close(fd);
  if (!ok) return {};
  TermCaps caps = kv::pc::CapsOfTerminfo();
  caps.rawLf = true;
  del_curterm(cur_term);
  cur_term = nullptr;
  return caps;
}

struct Put {
  int row, col;  // 0-based
  std::string text;
  uint8_t attr;
};

constexpr int kRows = 3;

std::vector<uint8_t> Screen(uint8_t attr, const std::vector<Put>& puts) {
  std::vector<uint8_t> m(kRows * 160);
  for (size_t i = 0; i < m.size(); i += 2) m[i] = ' ', m[i + 1] = attr;
  for (const Put& p : puts)
    for (size_t k = 0; k < p.text.size(); ++k) {
      size_t i = static_cast<size_t>(p.row) * 160 + (p.col + k) * 2;
      m[i] = static_cast<uint8_t>(p.text[k]);
      m[i + 1] = p.attr;
    }
  return m;
}

struct Case {
  const char* name;
  ColourDepth depth;
  uint8_t base;  // the attribute of every other cell
  std::vector<Put> before, after;
  std::string bytes;  // what the second frame sends
};

TEST(TerminalOutput, SendsOnlyTheDifference) {
  TermCaps caps = Xterm();
  ASSERT_FALSE(caps.cup.empty()) << "no terminfo entry for xterm-256color";
  const std::vector<Case> cases = {
      {"foreground alone",
       ColourDepth::kSixteen,
       0x1E,
       {},
       {{0, 1, "b", 0x1B}},
       "\x1b[1;2H\x1b[96mb"},
      {"background alone",
       ColourDepth::kSixteen,
       0x1E,
       {},
       {{0, 0, "x", 0x4E}},
       "\x1b[H\x1b[41mx"},
      {"same look, no attributes",
       ColourDepth::kSixteen,
       0x1E,
       {},
       {{1, 5, "x", 0x1E}},
       "\x1b[2;6Hx"},
      {"next cell needs no move",
       ColourDepth::kSixteen,
       0x1E,
       {},
       {{1, 5, "xy", 0x1E}},
       "\x1b[2;6Hxy"},
      {"short gap written again",
       ColourDepth::kSixteen,
       0x1E,
       {},
       {{1, 5, "x", 0x1E}, {1, 7, "y", 0x1E}},
       "\x1b[2;6Hx y"},
      {"gap of another look jumped",
       ColourDepth::kSixteen,
       0x1E,
       {{1, 6, "c", 0x1B}},
       {{1, 5, "x", 0x1E}, {1, 6, "c", 0x1B}, {1, 7, "y", 0x1E}},
       "\x1b[2;6Hx\x1b[1Cy"},
      {"colours changed together in one SGR",
       ColourDepth::kSixteen,
       0x1E,
       {},
       {{0, 0, "x", 0x30}},
       "\x1b[H\x1b[30;46mx"},
      {"next row from column 1 by CR LF",
       ColourDepth::kSixteen,
       0x1E,
       {},
       {{0, 0, "a", 0x1E}, {1, 0, "b", 0x1E}},
       "\x1b[Ha\r\nb"},
      {"next row in the same column by LF alone",
       ColourDepth::kSixteen,
       0x1E,
       {},
       {{0, 5, "a", 0x1E}, {1, 6, "b", 0x1E}},
       "\x1b[1;6Ha\nb"},
      {"blank of another foreground written again",
       ColourDepth::kSixteen,
       0x1E,
       {},
       {{1, 5, "x", 0x1B}, {1, 7, "y", 0x1B}},
       "\x1b[2;6H\x1b[96mx y"},
      {"rows of two colours go colour by colour",
       ColourDepth::kSixteen,
       0x10,
       {},
       {{0, 0, "ab", 0x1E},
        {0, 5, "cd", 0x1B},
        {1, 0, "ab", 0x1E},
        {1, 5, "cd", 0x1B},
        {2, 0, "ab", 0x1E},
        {2, 5, "cd", 0x1B}},
       "\x1b[H\x1b[93mab\r\nab\r\nab\x1b[1;6H\x1b[96mcd\n\b\bcd\n\b\bcd"},
      {"blank tail erased",
       ColourDepth::kSixteen,
       0x1E,
       {{0, 0, "hello", 0x1E}},
       {},
       "\x1b[H\x1b[K"},
      {"erase sets the background first",
       ColourDepth::kSixteen,
       0x1E,
       {{2, 0, "hello", 0x1E}, {2, 70, std::string(10, ' '), 0x4E}},
       {},
       "\r\x1b[44m\x1b[K"},
      {"run as a repeat",
       ColourDepth::kSixteen,
       0x1E,
       {},
       {{1, 0, std::string(10, '='), 0x1E}},
       "\x1b[2H=\x1b[9b"},
      // tmux repeats nothing after a character of several UTF-8 bytes.
      {"run of a box character written out",
       ColourDepth::kSixteen,
       0x1E,
       {},
       {{1, 0, std::string(4, '\xCD'), 0x1E}},
       "\x1b[2H\u2550\u2550\u2550\u2550"},
      {"code page 866 as UTF-8",
       ColourDepth::kSixteen,
       0x1E,
       {},
       {{0, 0, "\xA0", 0x1E}},
       "\x1b[H\u0430"},
      {"bold off by a reset",
       ColourDepth::kMono,
       0x07,
       {},
       {{0, 0, "A", 0x0F}, {0, 1, "B", 0x07}},
       "\x1b[H\x1b[1mA\x1b(B\x1b[mB"},
      {"bright as bold in 8 colours",
       ColourDepth::kEight,
       0x17,
       {},
       {{0, 0, "A", 0x1F}},
       "\x1b[H\x1b[1mA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalOutput out(caps, c.depth, Charset::kUtf8);
    out.SetTerminalSize(kRows, 80);
    out.Frame(Screen(c.base, c.before), kRows, 1, 1, false);
    EXPECT_EQ(out.Frame(Screen(c.base, c.after), kRows, 1, 1, false), c.bytes);
  }
}

TEST(TerminalOutput, NothingChangedSendsNothingButTheCursor) {
  TerminalOutput out(Xterm(), ColourDepth::kSixteen, Charset::kUtf8);
  out.SetTerminalSize(kRows, 80);
  auto screen = Screen(0x1E, {{0, 0, "abc", 0x1E}});
  std::string first = out.Frame(screen, kRows, 2, 4, true);
  EXPECT_TRUE(first.ends_with("\x1b[2;4H\x1b[?12l\x1b[?25h")) << first;
  EXPECT_EQ(out.Frame(screen, kRows, 2, 4, true), "");
  EXPECT_EQ(out.Frame(screen, kRows, 2, 4, false), "\x1b[?25l");
}

// Rows 1..3 up by one, twice: the terminal scrolls, only the new row is
// sent, and the region stays set until the program leaves.
TEST(TerminalOutput, ScrollSendsOnlyTheNewLine) {
  auto before =
      Screen(0x1E, {{0, 0, "A", 0x1E}, {1, 0, "B", 0x1E}, {2, 0, "C", 0x1E}});
  auto after =
      Screen(0x1E, {{0, 0, "B", 0x1E}, {1, 0, "C", 0x1E}, {2, 0, "D", 0x1E}});
  auto third =
      Screen(0x1E, {{0, 0, "C", 0x1E}, {1, 0, "D", 0x1E}, {2, 0, "E", 0x1E}});
  TerminalOutput out(Xterm(), ColourDepth::kSixteen, Charset::kUtf8);
  out.SetTerminalSize(kRows, 80);
  out.Frame(before, kRows, 1, 1, false);
  out.Scrolled(1, 3, 1);
  EXPECT_EQ(out.Frame(after, kRows, 1, 1, false), "\x1b[1;3r\x1b[3H\nD\x1b[K");
  out.Scrolled(1, 3, 1);
  EXPECT_EQ(out.Frame(third, kRows, 1, 1, false), "\n\rE\x1b[K");
  EXPECT_EQ(out.Leave(), "\x1b[1;3r\x1b(B\x1b[m\x1b[3H");

  // Down again, without csr: the cells themselves.
  TermCaps noCsr = Xterm();
  noCsr.csr.clear();
  TerminalOutput plain(noCsr, ColourDepth::kSixteen, Charset::kUtf8);
  plain.SetTerminalSize(kRows, 80);
  plain.Frame(after, kRows, 1, 1, false);
  plain.Scrolled(1, 3, -1);
  EXPECT_EQ(plain.Frame(before, kRows, 1, 1, false), "\x1b[HA\r\nB\r\nC");
}

// A line feed at the bottom of the region would scroll it: the next row is
// addressed instead; so is every row on a tty that adds CR to LF.
TEST(TerminalOutput, LineFeedNeverScrollsByAccident) {
  auto before = Screen(0x1E, {{1, 0, "B", 0x1E}, {2, 0, "C", 0x1E}});
  auto after = Screen(0x1E, {{0, 0, "B", 0x1E}, {1, 0, "C", 0x1E}});
  auto edited =
      Screen(0x1E, {{0, 0, "B", 0x1E}, {1, 0, "x", 0x1E}, {2, 0, "y", 0x1E}});
  TerminalOutput out(Xterm(), ColourDepth::kSixteen, Charset::kUtf8);
  out.SetTerminalSize(kRows, 80);
  out.Frame(before, kRows, 1, 1, false);
  out.Scrolled(1, 2, 1);
  EXPECT_EQ(out.Frame(after, kRows, 1, 1, false),
            "\x1b[1;2r\x1b[2H\nC\x1b[K\x1b[3H\x1b[K");
  EXPECT_EQ(out.Frame(edited, kRows, 1, 1, false), "\x1b[2Hx\x1b[3Hy");

  TermCaps cooked = Xterm();
  cooked.rawLf = false;
  TerminalOutput tty(cooked, ColourDepth::kSixteen, Charset::kUtf8);
  tty.SetTerminalSize(kRows, 80);
  tty.Frame(Screen(0x1E, {}), kRows, 1, 1, false);
  EXPECT_EQ(tty.Frame(Screen(0x1E, {{0, 5, "a", 0x1E},
                                    {1, 6, "b", 0x1E},
                                    {2, 0, "c", 0x1E}}),
                      kRows, 1, 1, false),
            "\x1b[1;6Ha\x1b[2;7Hb\r\nc");
}

// A terminal smaller than the screen shows a notice instead of a part of
// it, once, and the whole screen again when it fits.
TEST(TerminalOutput, SmallerTerminalShowsANoticeUntilItFits) {
  TerminalOutput out(Xterm(), ColourDepth::kSixteen, Charset::kAscii);
  auto screen = Screen(0x1E, {{0, 38, "abcd", 0x1E}, {2, 0, "zz", 0x1E}});
  out.SetTerminalSize(kRows, 80);
  out.Frame(screen, kRows, 3, 1, true);
  for (auto [rows, cols] : {std::pair{2, 40}, std::pair{kRows, 79}}) {
    SCOPED_TRACE(cols);
    out.SetTerminalSize(rows, cols);
    std::string bytes = out.Frame(screen, kRows, 3, 1, true);
    EXPECT_NE(bytes.find("Terminal too small: 80 x 3 needed"),
              std::string::npos)
        << bytes;
    EXPECT_EQ(bytes.find("ab"), std::string::npos);
    EXPECT_EQ(out.Frame(screen, kRows, 3, 1, true), "");  // shown once
    out.Invalidate();  // as after the program was stopped and resumed
    EXPECT_NE(out.Frame(screen, kRows, 3, 1, true).find("too small"),
              std::string::npos);
  }
  out.SetTerminalSize(kRows, 80);
  std::string bytes = out.Frame(screen, kRows, 3, 1, true);
  EXPECT_NE(bytes.find("abcd"), std::string::npos);
  EXPECT_NE(bytes.find("zz"), std::string::npos);
  EXPECT_TRUE(bytes.ends_with("\x1b[?25h")) << bytes;  // the cursor back
}

// True when bytes hold an SGR sequence that sets a blue background: 44
// among its numbers.
bool SetsBlue(const std::string& bytes) {
  for (size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 1)) {
    const size_t from = at + 2;
    const size_t end = bytes.find_first_not_of("0123456789;", from);
    if (end == std::string::npos || bytes[end] != 'm' || end == from) continue;
    const std::string numbers = bytes.substr(from, end - from);
    bool wellFormed = true, blue = false;
    for (size_t p = 0; p <= numbers.size();) {
      size_t semi = numbers.find(';', p);
      if (semi == std::string::npos) semi = numbers.size();
      const std::string number = numbers.substr(p, semi - p);
      wellFormed = wellFormed && !number.empty();
      blue = blue || number == "44";
      p = semi + 1;
    }
    if (wellFormed && blue) return true;
  }
  return false;
}

// A larger terminal is the desktop's blue past column 80 and below the
// screen, once; a scrolled-in row gets its part past column 80 again.
TEST(TerminalOutput, LargerTerminalIsBlueAroundTheScreen) {
  // The screen is grey on black: any blue is the part around it.
  for (const char* sgr : {"\x1b[44m", "x\x1b[0;37;44;1my", "\x1b[1;44m"})
    EXPECT_TRUE(SetsBlue(sgr)) << ::testing::PrintToString(sgr);
  for (const char* sgr : {"\x1b[0;34m", "\x1b[144m", "\x1b[;44m", "\x1b[44"})
    EXPECT_FALSE(SetsBlue(sgr)) << ::testing::PrintToString(sgr);
  TerminalOutput out(Xterm(), ColourDepth::kSixteen, Charset::kAscii);
  out.SetTerminalSize(kRows + 1, 90);
  auto screen = Screen(0x07, {{0, 0, "A", 0x07}});
  std::string bytes = out.Frame(screen, kRows, 1, 1, false);
  EXPECT_TRUE(SetsBlue(bytes)) << ::testing::PrintToString(bytes);
  EXPECT_EQ(out.Frame(screen, kRows, 1, 1, false), "");
  // The row scrolled in is blue past column 80 again.
  out.Scrolled(1, kRows, 1);
  bytes = out.Frame(screen, kRows, 1, 1, false);
  EXPECT_TRUE(SetsBlue(bytes)) << ::testing::PrintToString(bytes);
  // At 80 columns there is nothing around the screen.
  TerminalOutput exact(Xterm(), ColourDepth::kSixteen, Charset::kAscii);
  exact.SetTerminalSize(kRows, 80);
  EXPECT_FALSE(SetsBlue(exact.Frame(screen, kRows, 1, 1, false)));
}

// Side characters: a cell of the black square with an em dash beside it.
// UTF-8 sends the dash itself, and a change of the dash alone; the other
// charsets the square's stand-in, as before.
TEST(TerminalOutput, SideCharactersSentOnlyToUtf8) {
  TermCaps caps = Xterm();
  ASSERT_FALSE(caps.cup.empty());
  const auto screen = Screen(0x1E, {{1, 4,
                                     "a\xFE"
                                     "b",
                                     0x1E}});
  std::vector<char32_t> side(kRows * 80, 0);
  const struct {
    Charset charset;
    std::string dash, euro;  // what the cell sends with each
  } cases[] = {
      {Charset::kUtf8, "\u2014", "\u20AC"},
      {Charset::kCp866, "\xFE", ""},
      {Charset::kAscii, "#", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.charset));
    TerminalOutput out(caps, ColourDepth::kSixteen, c.charset);
    out.SetTerminalSize(kRows, 80);
    out.Frame(Screen(0x1E, {}), kRows, 1, 1, false);
    side[80 + 5] = U'\u2014';
    EXPECT_EQ(out.Frame(screen, side, kRows, 1, 1, false),
              "\x1b[2;5Ha" + c.dash + "b");
    // The cursor is past the 'b': two cells back, then one.
    side[80 + 5] = U'\u20AC';
    EXPECT_EQ(out.Frame(screen, side, kRows, 1, 1, false),
              c.euro.empty() ? "" : "\b\b" + c.euro);
    // The entry goes: the square itself.
    side[80 + 5] = 0;
    EXPECT_EQ(out.Frame(screen, side, kRows, 1, 1, false),
              c.euro.empty() ? "" : "\b\u25A0");
  }

  // Only where the cell holds the square, and never a control character;
  // a run of dashes is written out, not repeated.
  TerminalOutput out(caps, ColourDepth::kSixteen, Charset::kUtf8);
  out.SetTerminalSize(kRows, 80);
  out.Frame(Screen(0x1E, {}), kRows, 1, 1, false);
  std::fill(side.begin(), side.end(), 0);
  side[0] = U'\u2014';  // over an 'x'
  side[1] = U'\u009B';  // a C1 control over the square
  side[80] = side[81] = side[82] = U'\u2014';
  EXPECT_EQ(out.Frame(Screen(0x1E, {{0, 0, "x\xFE", 0x1E},
                                    {1, 0, "\xFE\xFE\xFE", 0x1E}}),
                      side, kRows, 1, 1, false),
            "\x1b[Hx\u25A0\r\n\u2014\u2014\u2014");
  // A scroll carries them: nothing is sent again.
  std::vector<char32_t> up(side.begin() + 80, side.end());
  up.resize(side.size(), 0);
  out.Scrolled(1, kRows, 1);
  std::string bytes = out.Frame(Screen(0x1E, {{0, 0, "\xFE\xFE\xFE", 0x1E}}),
                                up, kRows, 1, 1, false);
  EXPECT_EQ(bytes.find("\u2014"), std::string::npos) << bytes;
}

// The screen's width is that of the array: 2 bytes a cell, rows rows.
TEST(TerminalOutput, ScreenOfAnyWidth) {
  TermCaps caps = Xterm();
  ASSERT_FALSE(caps.cup.empty());
  std::vector<uint8_t> wide(kRows * 240);
  for (size_t i = 0; i < wide.size(); i += 2) wide[i] = ' ', wide[i + 1] = 7;
  wide[119 * 2] = 'E';        // row 1, column 120
  wide[240 + 100 * 2] = 'F';  // row 2, column 101
  TerminalOutput out(caps, ColourDepth::kSixteen, Charset::kAscii);
  out.SetLeastSize(2, 80);
  out.SetTerminalSize(kRows, 120);
  std::string bytes = out.Frame(wide, kRows, 1, 1, false);
  EXPECT_NE(bytes.find("E\x1b[2H"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("F\x1b[K"), std::string::npos) << bytes;
  EXPECT_FALSE(SetsBlue(bytes));  // nothing around it
  // Too narrow for the screen but not below the least: the screen's size;
  // below the least: the least.
  out.SetTerminalSize(kRows, 100);
  EXPECT_NE(out.Frame(wide, kRows, 1, 1, false)
                .find("Terminal too small: 120 x 3 needed"),
            std::string::npos);
  out.SetTerminalSize(kRows, 79);
  EXPECT_NE(out.Frame(wide, kRows, 1, 1, false)
                .find("Terminal too small: 80 x 2 needed"),
            std::string::npos);
  // The same number of cells in another shape is a new screen, sent in
  // full: 2 rows of 90, then 3 rows of 60.
  std::vector<uint8_t> cells(2 * 90 * 2);
  for (size_t i = 0; i < cells.size(); i += 2) cells[i] = 'o', cells[i + 1] = 7;
  out.SetTerminalSize(kRows, 120);
  out.Frame(cells, 2, 1, 1, false);
  EXPECT_EQ(out.Frame(cells, 2, 1, 1, false), "");
  bytes = out.Frame(cells, 3, 1, 1, false);
  EXPECT_NE(bytes.find(caps.clear), std::string::npos) << bytes;
  int rowsSent = 0;
  for (size_t at = bytes.find("o\x1b[59b"); at != std::string::npos;
       at = bytes.find("o\x1b[59b", at + 1))
    ++rowsSent;
  EXPECT_EQ(rowsSent, 3) << bytes;
}

TEST(TerminalOutput, PaddingIsDropped) {
  EXPECT_EQ(kv::pc::WithoutPadding("\x1b[H$<5>\x1b[J$<2/>x"), "\x1b[H\x1b[Jx");
  EXPECT_EQ(kv::pc::WithoutPadding("cost $5"), "cost $5");
}

}  // namespace
