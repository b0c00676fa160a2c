/*
 * Checks the text-screen routines by what they leave in the cells: cursor placement, printing,
 * painting, boxes with shadows, saving and restoring rectangles, scrolling, and a program path
 * written into a caller's string. A typical test fills the 25 x 80 screen with a pattern or with
 * dots, runs a routine, then reads characters and attributes back. The cells are shared by all the
 * routines, so a test that depends on their old contents paints them first, and a snapshot taken
 * before the call supplies the expected values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/video.h"
#include "platform/process/errors.h"
#include "platform/process/testhooks.h"
#include "screen/video_lib.h"
#include "screen_fixture.h"

namespace {

using screentest::Screen;
using AttrList = std::vector<int>;

// Returns a copy, so later drawing does not change it. Each cell is a character byte followed by
// its attribute byte, so indexing with CellOffset gives the character, and comparing two snapshots
// compares both.
std::vector<uint8_t> Snapshot() { return kv::pc::VideoMemory(); }

void ExpectCursor(int row, int col) {
  int r, c;
  kv::pc::GetCursor(r, c);
  EXPECT_EQ(r, row);
  EXPECT_EQ(c, col);
}

// Offsets count bytes from 0, rows and columns from 1: cell (25, 80) is 24 * 160 + 79 * 2 = 3998.
TEST_F(Screen, CellOffsetAndLocate) {
  EXPECT_EQ(kv::CellOffset(1, 1), 0);
  EXPECT_EQ(kv::CellOffset(1, 80), 158);
  EXPECT_EQ(kv::CellOffset(2, 1), 160);
  EXPECT_EQ(kv::CellOffset(25, 80), 3998);

  kv::Locate(25, 80);
  ExpectCursor(25, 80);
  // Each pair is one step outside one edge: below, above, left and right.
  for (auto [row, col] : {std::pair{26, 1}, {0, 1}, {1, 0}, {1, 81}}) {
    try {
      kv::Locate(row, col);
      // Reached only if Locate did not throw; the check of the error number would then be skipped
      // unnoticed.
      ADD_FAILURE() << row << "," << col << " accepted";
    } catch (const kv::VcError& e) {
      EXPECT_EQ(e.number, 5);
    }
    ExpectCursor(25, 80);  // a refused place leaves the cursor
  }
}

TEST_F(Screen, PrintAttrWrapsAndDropsPastTheLastRow) {
  Pattern();
  auto before = Snapshot();
  kv::Locate(3, 1);
  kv::PrintAttr("", 48);
  EXPECT_EQ(Snapshot(), before);

  // 90 characters from column 1: 80 fill row 3 and the last 10 go to row 4, so column 11 there
  // must keep its old cell.
  std::string text(80, 'x');
  text += "0123456789";
  kv::PrintAttr(text, 48);
  EXPECT_EQ(Chars(3, 1, 80), std::string(80, 'x'));
  EXPECT_EQ(Chars(4, 1, 10), "0123456789");
  EXPECT_EQ(Attrs(4, 10, 11), (AttrList{48, 16}));
  EXPECT_EQ(kv::pc::ReadChar(4, 11), before[kv::CellOffset(4, 11)]);
  // PrintAttr starts at the cursor but does not move it, even when the text wraps.
  ExpectCursor(3, 1);

  // Only columns 77 to 80 are left on the last row, so "abcd" fits and "efgh" has nowhere to go.
  kv::Locate(25, 77);
  kv::PrintAttr("abcdefgh", 7);
  EXPECT_EQ(Chars(25, 77, 80), "abcd");
  EXPECT_EQ(kv::pc::VideoMemory().size(), 25u * 160);
}

TEST_F(Screen, PrintTwoColour) {
  // Byte 255 switches the attribute and takes no cell; a second one directly after it is shown as
  // a character. Some literals are split because a hex escape would otherwise swallow a following
  // b or c as another digit.
  const struct {
    std::string text;
    std::string shown;  // cells 1..5 of row 2 afterwards
    AttrList attrs;
  } cases[] = {
      {"ab\xff;c", "ab;c.", {30, 30, 27, 27, 16}},
      {"ab\xff", "ab...", {30, 30, 16, 16, 16}},  // 255 ends it
      {"a\xff\xff"
       "b",
       "a\xff"
       "b..",
       {30, 27, 27, 16, 16}},  // second shown
      {"a\xff"
       "b\xff"
       "c",
       "abc..",
       {30, 27, 30, 16, 16}},  // and back
      {"", ".....", {16, 16, 16, 16, 16}},
  };
  for (const auto& c : cases) {
    // Clears what the previous case printed, so cells past the end of a shorter text read as dots
    // in 16.
    for (int col = 1; col <= 80; ++col) kv::pc::PutCell(2, col, '.', 16);
    kv::Locate(2, 1);
    kv::PrintTwoColour(c.text, 30, 27);
    EXPECT_EQ(Chars(2, 1, 5), c.shown) << c.text;
    EXPECT_EQ(Attrs(2, 1, 5), c.attrs) << c.text;
  }
  // Switching compares with the second attribute: from any other it goes
  // to the second.
  kv::Locate(2, 1);
  kv::PrintTwoColour(
      "a\xff"
      "b\xff"
      "c",
      30, 30);
  EXPECT_EQ(Attrs(2, 1, 3), (AttrList{30, 30, 30}));
}

TEST_F(Screen, PaintRectChangesAttributesOnly) {
  Pattern();
  auto before = Snapshot();
  // Columns 81 to 85 must be cut off: carried on in memory, they would paint the start of the next
  // row.
  kv::PaintRect(2, 78, 3, 85, 112);  // runs past column 80
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      bool inside = (r == 2 || r == 3) && c >= 78;
      EXPECT_EQ(kv::pc::ReadAttr(r, c), inside ? 112 : 16) << r << "," << c;
      EXPECT_EQ(kv::pc::ReadChar(r, c), before[kv::CellOffset(r, c)]);
    }
}

// The frame characters a box of the set shows, row by row, for a box of
// 4 x 5 cells with an inner filler.
std::vector<std::string> BoxPicture(int set, char inner) {
  // Order of a set's eight characters: top left, top, top right, left side, right side, bottom
  // left, bottom, bottom right.
  const uint8_t* f = kv::FrameChars[set];
  auto row = [&](int l, char m, int r) {
    return std::string(1, char(f[l])) + std::string(3, m) + char(f[r]);
  };
  return {row(0, char(f[1]), 2), row(3, inner, 4), row(3, inner, 4),
          row(5, char(f[6]), 7)};
}

TEST_F(Screen, EveryBoxStyle) {
  const uint8_t sets[5][8] = {
      {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
      {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9},
      {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC},
      {0xDB, 0xDF, 0xDB, 0xDB, 0xDB, 0xDB, 0xDC, 0xDB},
      {0xC6, 0xCF, 0xB5, 0xDD, 0xFC, 0xC7, 0xD0, 0xB7},
  };
  for (int s = 0; s < 5; ++s)
    for (int i = 0; i < 8; ++i) EXPECT_EQ(kv::FrameChars[s][i], sets[s][i]);

  // A style is a variant plus a set number: 0 fills the inside with blanks, 10 also casts a
  // shadow, 20 leaves the inside untouched. Style 12 is set 2 with a shadow.
  for (int variant : {0, 10, 20})
    for (int set = 0; set < 5; ++set) {
      int style = variant + set;
      for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) kv::pc::PutCell(r, c, '.', 16);
      kv::DrawBox(5, 10, 8, 14, 48, style);
      auto picture = BoxPicture(set, variant == 20 ? '.' : ' ');
      for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(Chars(5 + r, 10, 14), picture[r]) << style;
        EXPECT_EQ(Attrs(5 + r, 10, 14), variant == 20 && r > 0 && r < 3
                                            ? (AttrList{48, 16, 16, 16, 48})
                                            : AttrList(5, 48))
            << style << " row " << r;
      }
      int shade = variant == 10 ? 8 : 16;
      EXPECT_EQ(Attrs(5, 15, 16), (AttrList{16, 16})) << style;  // top: none
      for (int r = 6; r <= 8; ++r)
        EXPECT_EQ(Attrs(r, 15, 17), (AttrList{shade, shade, 16})) << style;
      // The lower shadow is as wide as the box but starts two columns further right: for columns
      // 10 to 14 it covers 12 to 16, ending level with the two shadow columns on the right.
      EXPECT_EQ(Attrs(9, 11, 17),
                (AttrList{16, shade, shade, shade, shade, shade, 16}))
          << style;
      EXPECT_EQ(Chars(9, 10, 17), "........") << style;  // characters stay
    }
}

TEST_F(Screen, ShadowNarrowsAtTheRightEdge) {
  const struct {
    int col1, col2;
    int shadowWidth;
  } cases[] = {{60, 78, 2}, {60, 79, 1}, {60, 80, 0}};
  for (const auto& c : cases) {
    Pattern();
    kv::DrawBox(10, c.col1, 14, c.col2, 48, 10);
    for (int r = 11; r <= 14; ++r)
      for (int col = c.col2 + 1; col <= 80; ++col)
        EXPECT_EQ(kv::pc::ReadAttr(r, col),
                  col <= c.col2 + c.shadowWidth ? 8 : 16)
            << c.col2 << " row " << r << " col " << col;
    // The lower shadow loses one cell for each shadow column that does not fit. For columns 60 to
    // 79 the width is 20 and the shadow 1, so it ends at 60 + 2 + 20 + 1 - 2 - 1 = 80.
    int width = c.col2 - c.col1 + 1;
    int last = c.col1 + 2 + width + c.shadowWidth - 2 - 1;
    EXPECT_EQ(last, std::min(c.col2 + 2, 80));
    for (int col = 1; col <= 80; ++col)
      EXPECT_EQ(kv::pc::ReadAttr(15, col),
                col >= c.col1 + 2 && col <= last ? 8 : 16)
          << c.col2 << " col " << col;
    // Nothing reaches the next rows' first columns.
    for (int r = 10; r <= 16; ++r) EXPECT_EQ(kv::pc::ReadAttr(r, 1), 16);
  }
}

TEST_F(Screen, BoxShapesAndAttributeWord) {
  const uint8_t* f = kv::FrameChars[2];
  auto s = [](std::initializer_list<uint8_t> b) {
    return std::string(b.begin(), b.end());
  };
  Pattern();
  kv::DrawBox(3, 5, 4, 9, 48, 2);  // height 2: no middle rows
  EXPECT_EQ(Chars(3, 5, 9), s({f[0], f[1], f[1], f[1], f[2]}));
  EXPECT_EQ(Chars(4, 5, 9), s({f[5], f[6], f[6], f[6], f[7]}));
  EXPECT_EQ(kv::pc::ReadAttr(5, 5), 16);

  kv::DrawBox(7, 5, 9, 6, 48, 2);  // width 2: corners only
  EXPECT_EQ(Chars(7, 5, 6), s({f[0], f[2]}));
  EXPECT_EQ(kv::pc::ReadAttr(7, 7), 16);
  EXPECT_EQ(Chars(8, 5, 6), s({f[3], f[4]}));
  EXPECT_EQ(Chars(9, 5, 6), s({f[5], f[7]}));

  kv::DrawBox(12, 5, 12, 9, 48, 2);  // height 1: the bottom row follows
  EXPECT_EQ(Chars(12, 5, 9), s({f[0], f[1], f[1], f[1], f[2]}));
  EXPECT_EQ(Chars(13, 5, 9), s({f[5], f[6], f[6], f[6], f[7]}));

  // The high byte of the attribute word is the shadow's attribute.
  kv::DrawBox(15, 20, 17, 30, 79 * 256 + 48, 10);
  // The box itself uses the low byte, 48. When the high byte is 0, as with a plain 48 elsewhere,
  // the shadow gets attribute 8 instead.
  EXPECT_EQ(Attrs(16, 31, 33), (AttrList{79, 79, 16}));
  EXPECT_EQ(Attrs(18, 22, 32), AttrList(11, 79));
  EXPECT_EQ(kv::pc::ReadAttr(16, 25), 48);

  // Styles outside the fifteen draw nothing.
  Pattern();
  auto before = Snapshot();
  // Five sets in three variants make the valid styles 0 to 4, 10 to 14 and 20 to 24; these values
  // fall between or outside those groups.
  for (int style : {5, 9, 15, 25, 30, -1}) kv::DrawBox(5, 5, 10, 20, 48, style);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(Screen, BoxAtTheBottomRowDropsItsShadowRow) {
  Pattern();
  // The shadow row would be row 26, beyond the 4000 bytes of the screen.
  kv::DrawBox(22, 10, 25, 30, 48, 10);
  EXPECT_EQ(kv::pc::ReadChar(25, 10), kv::FrameChars[0][5]);
  EXPECT_EQ(kv::pc::VideoMemory().size(), 25u * 160);
}

TEST_F(Screen, SaveRestoreRoundTripWithShadow) {
  Pattern();
  auto before = Snapshot();
  // The box and its shadow: rows 5..11, columns 10..32.
  int w = 23, h = 7;
  // The caller sizes the string and SaveRect fills it in place: two bytes for width - 1 and height
  // - 1, then two bytes per cell, row by row. Here that is 2 + 2 * 23 * 7 = 324.
  std::string buffer(2 + 2 * w * h, ' ');
  kv::SaveRect(5, 10, 11, 32, buffer);
  EXPECT_EQ(buffer.size(), size_t(2 + 2 * w * h));
  EXPECT_EQ(uint8_t(buffer[0]), w - 1);
  EXPECT_EQ(uint8_t(buffer[1]), h - 1);
  EXPECT_EQ(buffer[2], char(kv::pc::ReadChar(5, 10)));
  EXPECT_EQ(buffer[3], char(16));
  EXPECT_EQ(buffer[2 + 2 * w], char(kv::pc::ReadChar(6, 10)));

  kv::DrawBox(5, 10, 10, 30, 48, 10);
  // Without a visible change here, the comparison after the restore would prove nothing.
  EXPECT_NE(Snapshot(), before);
  kv::RestoreRect(5, 10, buffer);
  EXPECT_EQ(Snapshot(), before);

  // Restored elsewhere, the cells move with it.
  kv::RestoreRect(15, 40, buffer);
  for (int c = 0; c < w; ++c)
    EXPECT_EQ(kv::pc::ReadChar(15, 40 + c), before[kv::CellOffset(5, 10 + c)]);
}

TEST_F(Screen, SaveRestoreStayInsideBufferAndScreen) {
  Pattern();
  auto before = Snapshot();
  // A buffer too short for its rectangle is filled as far as it goes.
  std::string shorter(2 + 2 * 3, '#');
  // Two rows of four cells need 18 bytes, but only 8 are given: the header still states the full
  // size, and three cells follow.
  kv::SaveRect(1, 1, 2, 4, shorter);
  EXPECT_EQ(shorter.size(), 8u);
  EXPECT_EQ(uint8_t(shorter[0]), 3);
  EXPECT_EQ(uint8_t(shorter[1]), 1);
  EXPECT_EQ(shorter[6], char(kv::pc::ReadChar(1, 3)));
  // The header promises eight cells, so RestoreRect must also stop at the string's length.
  kv::RestoreRect(10, 10, shorter);  // three cells come back
  EXPECT_EQ(Chars(10, 10, 12), Chars(1, 1, 3));
  EXPECT_EQ(kv::pc::ReadChar(10, 13), before[kv::CellOffset(10, 13)]);

  // A rectangle partly off the screen: the cells on it round-trip, and the
  // rows past the right edge do not wrap onto the next row.
  before = Snapshot();
  int w = 10, h = 3;
  std::string buffer(2 + 2 * w * h, ' ');
  // Of 3 x 10 cells only rows 24 and 25, columns 75 to 80, are on the screen.
  kv::SaveRect(24, 75, 26, 84, buffer);
  kv::DrawBox(24, 75, 25, 80, 48, 2);
  kv::RestoreRect(24, 75, buffer);
  EXPECT_EQ(Snapshot(), before);
  kv::RestoreRect(2, 75, buffer);
  for (int r = 2; r <= 5; ++r)
    for (int c = 1; c <= 74; ++c)
      EXPECT_EQ(kv::pc::ReadChar(r, c), before[kv::CellOffset(r, c)]) << c;
  EXPECT_EQ(Chars(2, 75, 80), Chars(24, 75, 80));
  EXPECT_EQ(Chars(3, 75, 80), Chars(25, 75, 80));
  // The buffer began as blanks, byte 32, so a 0 here shows that SaveRect writes zeros for cells
  // off the screen.
  EXPECT_EQ(Attrs(4, 75, 80), AttrList(6, 0));  // the row that was off-screen

  std::string empty;
  kv::SaveRect(1, 1, 2, 2, empty);
  kv::RestoreRect(1, 1, empty);
  EXPECT_TRUE(empty.empty());
}

TEST_F(Screen, ScrollEveryOperation) {
  // A window of rows 3..5, columns 11..15 over a frame of dots.
  const std::vector<std::string> start = {"abcde", "fghij", "klmno"};
  const struct {
    // The high byte selects the operation, 6 for up and 7 for down, and the low byte is the count:
    // 6 * 256 + 2 moves the rows up by two.
    int op;
    std::vector<std::string> rows;
  } cases[] = {
      {6 * 256 + 1, {"fghij", "klmno", "     "}},
      {7 * 256 + 1, {"     ", "abcde", "fghij"}},
      {6 * 256 + 2, {"klmno", "     ", "     "}},
      {7 * 256 + 3, {"     ", "     ", "     "}},  // count = height clears
      {6 * 256 + 0, {"     ", "     ", "     "}},  // so does count 0
      {5 * 256 + 2, {"cde  ", "hij  ", "mno  "}},  // left
      {4 * 256 + 2, {"  abc", "  fgh", "  klm"}},  // any other below 6: right
      {0 * 256 + 1, {" abcd", " fghi", " klmn"}},
      {5 * 256 + 9, {"     ", "     ", "     "}},  // past the width: cleared
      {3 * 256 + 0, {"abcde", "fghij", "klmno"}},
      {8 * 256 + 1, {"abcde", "fghij", "klmno"}},  // not an operation
  };
  for (const auto& c : cases) {
    for (int r = 1; r <= 25; ++r)
      for (int col = 1; col <= 80; ++col) kv::pc::PutCell(r, col, '.', 16);
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 5; ++col)
        kv::pc::PutCell(3 + r, 11 + col, start[r][col], 30);
    kv::ScrollRect(3, 11, 5, 15, 48, c.op);
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(Chars(3 + r, 11, 15), c.rows[r]) << c.op << " row " << r;
      // The starting rows hold no blanks, so a blank marks a vacated cell, which takes the fill
      // attribute 48; moved cells keep their 30.
      for (int col = 0; col < 5; ++col)
        EXPECT_EQ(kv::pc::ReadAttr(3 + r, 11 + col),
                  c.rows[r][col] == ' ' ? 48 : 30);
      EXPECT_EQ(Chars(3 + r, 1, 10), std::string(10, '.'));
      EXPECT_EQ(Chars(3 + r, 16, 80), std::string(65, '.'));
    }
    EXPECT_EQ(Chars(2, 1, 80), std::string(80, '.'));
    EXPECT_EQ(Chars(6, 1, 80), std::string(80, '.'));
  }
}

TEST_F(Screen, ScrollRectSizedMatchesScrollRect) {
  Pattern();
  kv::ScrollRect(4, 2, 20, 79, 16, 6 * 256 + 1);
  auto byCorners = Snapshot();
  Pattern();
  // Takes height and width in place of the lower right corner: rows 4 to 20 are 17, columns 2 to
  // 79 are 78.
  kv::ScrollRectSized(4, 2, 17, 78, 16, 6 * 256 + 1);
  EXPECT_EQ(Snapshot(), byCorners);

  // Sideways past the right edge: only the cells on the screen move.
  Pattern();
  auto before = Snapshot();
  // The ten columns from 76 would end at 85. Moving right by two, only the cells of columns 76 to
  // 78 still land on the screen, at 78 to 80.
  kv::ScrollRectSized(2, 76, 1, 10, 48, 4 * 256 + 2);
  EXPECT_EQ(Chars(2, 76, 77), "  ");
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(kv::pc::ReadChar(2, 78 + c), before[kv::CellOffset(2, 76 + c)]);
  EXPECT_EQ(kv::pc::ReadChar(3, 1), before[kv::CellOffset(3, 1)]);
}

TEST_F(Screen, ProgramPathFillsTheBufferInPlace) {
  kv::pc::SetProgramPathOverride("/opt/kv/kvedit");
  std::string buffer(20, ' ');
  // The string's length is the limit and stays the same: a 14-character path in 20 is padded with
  // six blanks, and in 5 it is cut.
  kv::ProgramPath(buffer);
  EXPECT_EQ(buffer, "/opt/kv/kvedit      ");
  std::string small(5, '#');
  kv::ProgramPath(small);
  EXPECT_EQ(small, "/opt/");
  std::string none;
  kv::ProgramPath(none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
