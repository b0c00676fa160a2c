// Cells that show characters code page 866 lacks, and screens of any size
// from 80 x 24 on: the video routines, the save buffer, KeyVC's resize.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/attributes.h"
#include "platform/console/console.h"
#include "platform/console/video.h"
#include "platform/process/errors.h"
#include "platform/text/cp866.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "screen_fixture.h"
#include "shared.h"

namespace {

using screentest::Screen;

constexpr char32_t kEmDash = U'\u2014';
constexpr char32_t kEuro = U'\u20AC';
constexpr char32_t kBlackSquare = U'\u25A0';

char32_t Side(int row, int col) {
  return kv::pc::SideCharacters()[kv::pc::CellIndex(row, col) / 2];
}

std::u32string Shown(int row, int col1, int col2) {
  std::u32string s;
  for (int c = col1; c <= col2; ++c) s += kv::pc::CellCharacter(row, c);
  return s;
}

TEST_F(Screen, PutCharacterKeepsCodePage866BytesAndSidesTheRest) {
  const struct {
    char32_t ch;
    uint8_t byte;
    char32_t side;   // the side entry, 0 for none
    char32_t shown;  // what CellCharacter gives
  } cases[] = {
      {U'A', 'A', 0, U'A'},
      {U'\u0416', 0x86, 0, U'\u0416'},  // Ж
      {U'\u2591', 0xB0, 0, U'\u2591'},  // a shade
      {U'\u00A0', 0xFF, 0, U' '},       // no-break space
      {U'\u0001', 0x01, 0, U'\u263A'},  // a control: its own byte and glyph
      {U'\u263A', 0x01, 0, U'\u263A'},  // the glyph itself: the same byte
      {U'\u2302', 0x7F, 0, U'\u2302'},
      {kEmDash, 0xFE, kEmDash, kEmDash},
      {kEuro, 0xFE, kEuro, kEuro},
      {U'\U0001F600', 0xFE, U'\U0001F600', U'\U0001F600'},
      // Nothing a terminal may not be sent: the black square alone.
      {U'\u0085', 0xFE, 0, kBlackSquare},
      {char32_t{0xD800}, 0xFE, 0, kBlackSquare},
      {char32_t{0x110000}, 0xFE, 0, kBlackSquare},
  };
  for (const auto& c : cases) {
    kv::pc::PutCharacter(3, 7, c.ch, 30);
    EXPECT_EQ(kv::pc::ReadChar(3, 7), c.byte) << int(c.ch);
    EXPECT_EQ(kv::pc::ReadAttr(3, 7), 30);
    EXPECT_EQ(Side(3, 7), c.side) << int(c.ch);
    EXPECT_EQ(kv::pc::CellCharacter(3, 7), c.shown) << int(c.ch);
  }
  // Outside the array nothing is written and a blank is shown.
  kv::pc::PutCharacter(26, 1, kEmDash, 30);
  kv::pc::PutCharacter(1, 81, kEmDash, 30);
  EXPECT_EQ(kv::pc::CellCharacter(26, 1), U' ');
  EXPECT_EQ(kv::pc::VideoMemory().size(), 25u * 160);
}

// Every write of a byte takes the side character's place; an attribute
// alone keeps it.
TEST_F(Screen, ByteWritesClearSideCharacters) {
  struct Write {
    const char* name;
    void (*write)();
    bool kept;
  };
  const Write writes[] = {
      {"PutCell", [] { kv::pc::PutCell(2, 5, 0xFE, 30); }, false},
      {"PrintAttr",
       [] {
         kv::Locate(2, 4);
         kv::PrintAttr("xy", 30);
       },
       false},
      {"PrintTwoColour",
       [] {
         kv::Locate(2, 5);
         kv::PrintTwoColour("\xFE", 30, 27);
       },
       false},
      {"PrintText",
       [] {
         kv::Locate(2, 5);
         kv::PrintText(U"\u0416", 30);
       },
       false},
      {"DrawBox", [] { kv::DrawBox(1, 3, 3, 8, 48, 2); }, false},
      {"ClearScreen", [] { kv::pc::ClearScreen(7); }, false},
      {"PaintRect", [] { kv::PaintRect(1, 1, 3, 80, 112); }, true},
      {"PutAttr", [] { kv::pc::PutAttr(2, 5, 112); }, true},
      {"shadow", [] { kv::DrawBox(1, 1, 1, 3, 48, 10); }, true},
  };
  for (const Write& w : writes) {
    Pattern();
    kv::pc::PutCharacter(2, 5, kEmDash, 30);
    w.write();
    EXPECT_EQ(kv::pc::CellCharacter(2, 5) == kEmDash, w.kept) << w.name;
    // The black square written again does not bring the dash back.
    if (!w.kept) {
      kv::pc::PutCell(2, 5, 0xFE, 30);
      EXPECT_EQ(kv::pc::CellCharacter(2, 5), kBlackSquare) << w.name;
    }
  }
  // A byte written straight into the array hides the entry too.
  kv::pc::PutCharacter(2, 5, kEmDash, 30);
  kv::pc::VideoMemory()[kv::pc::CellIndex(2, 5)] = 'a';
  EXPECT_EQ(kv::pc::CellCharacter(2, 5), U'a');
}

TEST_F(Screen, PrintTextWritesCharactersLikePrintAttr) {
  Pattern();
  kv::Locate(4, 78);
  kv::PrintText(U"a\u2014\u0416\u20ACb", 30);  // wraps past the last column
  EXPECT_EQ(Shown(4, 78, 80), U"a\u2014\u0416");
  EXPECT_EQ(Shown(5, 1, 2), U"\u20ACb");
  EXPECT_EQ(Chars(4, 78, 80), "a\xFE\x86");
  EXPECT_EQ(Attrs(5, 1, 3), (std::vector<int>{30, 30, 16}));
  int row, col;
  kv::pc::GetCursor(row, col);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(col, 78);
  kv::Locate(25, 80);
  kv::PrintText(U"\u2014\u2014", 30);  // the rest is dropped
  EXPECT_EQ(kv::pc::CellCharacter(25, 80), kEmDash);
  EXPECT_EQ(kv::pc::VideoMemory().size(), 25u * 160);
}

// Rows 3..5 with a dash in column 2 of each: the scrolls carry the dashes
// with their cells, and vacated cells have none.
TEST_F(Screen, ScrollsMoveSideCharactersWithTheirCells) {
  const char32_t dashes[3] = {kEmDash, kEuro, U'\u2026'};
  const struct {
    int op;
    int rowOf[3];  // where each row's character went (0: gone)
    int col;
  } cases[] = {
      {kv::ScrollOp(kv::kScrollUp, 1), {0, 3, 4}, 2},
      {kv::ScrollOp(kv::kScrollDown, 1), {4, 5, 0}, 2},
      {kv::ScrollOp(kv::kScrollLeft, 1), {3, 4, 5}, 1},
      {kv::ScrollOp(kv::kScrollRight, 2), {3, 4, 5}, 4},
      {kv::ScrollOp(kv::kScrollUp, 0), {0, 0, 0}, 2},
  };
  for (const auto& c : cases) {
    Pattern();
    for (int r = 0; r < 3; ++r) kv::pc::PutCharacter(3 + r, 2, dashes[r], 30);
    kv::ScrollRect(3, 1, 5, 80, 16, c.op);
    int found = 0;
    for (int r = 1; r <= 25; ++r)
      for (int col = 1; col <= 80; ++col) found += Side(r, col) != 0;
    int expected = 0;
    for (int r = 0; r < 3; ++r) {
      if (c.rowOf[r] == 0) continue;
      ++expected;
      EXPECT_EQ(kv::pc::CellCharacter(c.rowOf[r], c.col), dashes[r]) << c.op;
    }
    EXPECT_EQ(found, expected) << c.op;
  }
}

// A pop-up over a line holding an em dash gives it back when it closes.
TEST_F(Screen, SaveRestoreCarrySideCharacters) {
  Pattern();
  kv::pc::PutCharacter(6, 12, kEmDash, 30);
  kv::pc::PutCharacter(7, 30, kEuro, 30);
  kv::pc::PutCharacter(9, 5, kEuro, 30);  // outside the rectangle
  const auto before = kv::pc::VideoMemory();
  const int w = 21, h = 3;  // rows 6..8, columns 10..30
  const size_t cells = 2 + 2 * w * h;
  std::string buffer(cells, ' ');
  kv::SaveRect(6, 10, 8, 30, buffer);
  EXPECT_GT(buffer.size(), cells);  // grown for the two characters
  EXPECT_EQ(buffer.substr(0, cells).substr(2, 2 * w),
            std::string(reinterpret_cast<const char*>(before.data()) +
                            kv::pc::CellIndex(6, 10),
                        2 * w));
  kv::DrawBox(6, 10, 8, 30, 79, 2);
  kv::Locate(7, 30);
  kv::PrintText(U"\u0416", 79);
  EXPECT_EQ(kv::pc::CellCharacter(6, 12), kv::pc::GlyphOf(0xCD));
  kv::RestoreRect(6, 10, buffer);
  EXPECT_EQ(kv::pc::VideoMemory(), before);
  EXPECT_EQ(kv::pc::CellCharacter(6, 12), kEmDash);
  EXPECT_EQ(kv::pc::CellCharacter(7, 30), kEuro);
  EXPECT_EQ(kv::pc::CellCharacter(9, 5), kEuro);

  // Restored elsewhere, the characters move with their cells.
  kv::RestoreRect(15, 40, buffer);
  EXPECT_EQ(kv::pc::CellCharacter(15, 42), kEmDash);
  EXPECT_EQ(kv::pc::CellCharacter(16, 60), kEuro);

  // Saved again without them, the same buffer brings none back.
  kv::pc::PutCell(6, 12, 'q', 30);
  kv::pc::PutCell(7, 30, 0xFE, 30);
  kv::SaveRect(6, 10, 8, 30, buffer);
  EXPECT_EQ(buffer.size(), cells);
  kv::pc::PutCharacter(7, 30, kEmDash, 30);
  kv::RestoreRect(6, 10, buffer);  // the cell's restored byte drops it
  EXPECT_EQ(kv::pc::CellCharacter(7, 30), kBlackSquare);

  // Without side characters a buffer keeps the caller's size, padding and
  // all; one too short for the cells saves none of them.
  std::string padded(cells + 4, ' ');
  kv::SaveRect(6, 10, 8, 30, padded);
  EXPECT_EQ(padded.size(), cells + 4);
  kv::pc::PutCharacter(6, 10, kEmDash, 30);
  std::string shorter(cells - 2, ' ');
  kv::SaveRect(6, 10, 8, 30, shorter);
  EXPECT_EQ(shorter.size(), cells - 2);
  kv::pc::PutCell(6, 10, 'z', 30);
  kv::RestoreRect(6, 10, shorter);
  EXPECT_EQ(kv::pc::CellCharacter(6, 10), kBlackSquare);
}

TEST_F(Screen, ScreenTextShowsSideCharacters) {
  kv::pc::ClearScreen(7);
  kv::Locate(2, 1);
  kv::PrintText(U"a \u2014 \u0416", 7);
  kv::pc::PutCell(2, 9, 1, 7);
  const auto text = kv::pc::ScreenText();
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(text[0], U"");
  EXPECT_EQ(text[1], U"a \u2014 \u0416   \u263A");
}

TEST_F(Screen, PopupColumnOffset) {
  const std::pair<int, int> cases[] = {{80, 0},   {81, 0},   {82, 1},
                                       {100, 10}, {132, 26}, {79, 0}};
  for (auto [columns, offset] : cases) {
    kv::ScreenColumns = columns;
    EXPECT_EQ(kv::PopupColumnOffset(), offset) << columns;
  }
  kv::ScreenColumns = 80;
}

// A screen of 100 x 30: every routine clips and wraps at its own width.
TEST_F(Screen, WiderScreenRoutines) {
  kv::pc::SetScreenSize(30, 100);
  EXPECT_EQ(kv::pc::VideoMemory().size(), 30u * 200);
  EXPECT_EQ(kv::CellOffset(2, 1), 200);
  EXPECT_EQ(kv::pc::CellIndex(30, 100), 29 * 200 + 99 * 2);
  EXPECT_EQ(kv::pc::CellIndex(1, 101), -1);
  kv::Locate(30, 100);
  EXPECT_THROW(kv::Locate(1, 101), kv::VcError);
  EXPECT_THROW(kv::Locate(31, 1), kv::VcError);

  kv::Locate(3, 95);
  kv::PrintAttr("abcdefgh", 48);
  EXPECT_EQ(Chars(3, 95, 100), "abcdef");
  EXPECT_EQ(Chars(4, 1, 2), "gh");
  // A box at the right edge has no shadow past it.
  kv::DrawBox(10, 90, 12, 99, 48, 10);
  EXPECT_EQ(kv::pc::ReadAttr(11, 100), kv::attr::kShadow);
  EXPECT_EQ(kv::pc::ReadAttr(12, 1), kv::attr::kGrey);  // no wrap
  kv::PaintRect(5, 98, 5, 120, 112);
  EXPECT_EQ(Attrs(5, 97, 100), (std::vector<int>{7, 112, 112, 112}));
  EXPECT_EQ(kv::pc::ReadAttr(6, 1), kv::attr::kGrey);
  // A scroll of the whole width moves whole rows.
  kv::Locate(20, 1);
  kv::PrintAttr(std::string(100, 'r'), 30);
  kv::ScrollRect(2, 1, 29, 100, 16, kv::ScrollOp(kv::kScrollUp, 1));
  EXPECT_EQ(Chars(19, 1, 100), std::string(100, 'r'));
  kv::ScrollRect(19, 1, 19, 100, 16, kv::ScrollOp(kv::kScrollLeft, 98));
  EXPECT_EQ(Chars(19, 1, 3), "rr ");
  std::string buffer(2 + 2 * 100 * 2, ' ');
  kv::SaveRect(18, 1, 19, 100, buffer);
  kv::RestoreRect(1, 1, buffer);
  EXPECT_EQ(Chars(2, 1, 3), "rr ");
}

TEST_F(Screen, ResizeKeepsTheTopLeftCorner) {
  kv::pc::SetScreenSize(25, 80);
  Pattern();
  kv::pc::PutCharacter(25, 80, kEmDash, 30);
  kv::pc::PutCharacter(10, 5, kEuro, 30);
  const auto before = kv::pc::VideoMemory();
  kv::Locate(25, 80);
  kv::pc::ResizeScreen(40, 120, kv::attr::kDesktop);
  EXPECT_EQ(kv::pc::VideoRows(), 40);
  EXPECT_EQ(kv::pc::VideoColumns(), 120);
  for (int r = 1; r <= 40; ++r)
    for (int c = 1; c <= 120; ++c) {
      if (r <= 25 && c <= 80) {
        ASSERT_EQ(kv::pc::ReadChar(r, c), before[(r - 1) * 160 + (c - 1) * 2]);
      } else {
        ASSERT_EQ(kv::pc::ReadChar(r, c), ' ');
        ASSERT_EQ(kv::pc::ReadAttr(r, c), kv::attr::kDesktop) << r << "," << c;
      }
    }
  EXPECT_EQ(kv::pc::CellCharacter(25, 80), kEmDash);
  EXPECT_EQ(kv::pc::CellCharacter(10, 5), kEuro);

  // Smaller again: what fits stays, the cursor comes inside.
  kv::pc::ResizeScreen(24, 80, kv::attr::kDesktop);
  EXPECT_EQ(kv::pc::VideoMemory().size(), 24u * 160);
  EXPECT_EQ(kv::pc::CellCharacter(10, 5), kEuro);
  EXPECT_EQ(kv::pc::ReadChar(24, 80), before[23 * 160 + 79 * 2]);
  int row, col;
  kv::pc::GetCursor(row, col);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(col, 80);
}

// KeyVC takes the terminal's new size from 80 x 24 on and says so once;
// while a pop-up is open the resize waits until it has closed.
TEST_F(Screen, KeyVCReportsAResizeOnce) {
  Pattern();
  const auto press = [&](char c) { console.Press(kv::pc::RawKey{c, 0}); };
  int code = 0, ch = 0;
  auto next = [&] {
    kv::KeyVC(code, ch);
    return code == 0 ? ch : code;
  };

  console.Resize(30, 100);
  console.Resize(30, 100);  // twice before it is read: one report
  press('a');
  EXPECT_EQ(next(), kv::ResizeCode);
  EXPECT_EQ(ch, 0);
  EXPECT_EQ(kv::ScreenRows, 30);
  EXPECT_EQ(kv::ScreenColumns, 100);
  EXPECT_EQ(kv::pc::VideoColumns(), 100);
  EXPECT_EQ(kv::pc::ReadAttr(30, 100), kv::attr::kDesktop);
  EXPECT_EQ(next(), 'a');

  // Too small: the screen stays, the keys go on; fitting again at the same
  // size as before changes nothing to report.
  console.Resize(20, 70);
  press('b');
  console.Resize(30, 100);
  press('c');
  EXPECT_EQ(next(), 'b');
  EXPECT_EQ(next(), 'c');
  EXPECT_EQ(kv::pc::VideoRows(), 30);

  {
    const kv::KeepScreenSize popup;
    console.Resize(24, 80);
    press('d');
    EXPECT_EQ(next(), 'd');              // the pop-up sees no resize...
    EXPECT_EQ(kv::pc::VideoRows(), 30);  // ...and its screen stays
  }
  // The owner below gets it at once, without a key.
  EXPECT_EQ(next(), kv::ResizeCode);
  EXPECT_EQ(kv::ScreenRows, 24);
  EXPECT_EQ(kv::ScreenColumns, 80);
  EXPECT_EQ(console.Pending(), 0u);
}

}  // namespace
