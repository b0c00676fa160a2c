/*
 * Checks how screen bytes in code page 866 become what a terminal can show. The locale's codeset
 * name picks one of three charsets, and that choice decides whether a byte or a Unicode character
 * goes out as itself, as a plainer substitute or as a placeholder. Other tests cover the way back
 * from glyph to byte, and the bold, dim and reverse looks that replace colours on a monochrome
 * terminal.
 */
#include "platform/terminal/terminal_cells.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/cp866.h"

namespace {

using kv::pc::Charset;
using kv::pc::ColourDepth;

// The other names here fall back to ASCII, even KOI8-R, which has Cyrillic letters of its own.
TEST(TerminalCells, CharsetOfTheLocale) {
  EXPECT_EQ(kv::pc::CharsetOfCodeset("UTF-8"), Charset::kUtf8);
  EXPECT_EQ(kv::pc::CharsetOfCodeset("utf8"), Charset::kUtf8);
  EXPECT_EQ(kv::pc::CharsetOfCodeset("IBM866"), Charset::kCp866);
  EXPECT_EQ(kv::pc::CharsetOfCodeset("CP866"), Charset::kCp866);
  EXPECT_EQ(kv::pc::CharsetOfCodeset("ANSI_X3.4-1968"), Charset::kAscii);
  EXPECT_EQ(kv::pc::CharsetOfCodeset("KOI8-R"), Charset::kAscii);
}

// No byte reaches a terminal as a control character, in any locale.
TEST(TerminalCells, EveryByteShowsAsAGlyph) {
  for (Charset cs : {Charset::kUtf8, Charset::kCp866, Charset::kAscii}) {
    for (int b = 0; b < 256; ++b) {
      char32_t g = kv::pc::ShownGlyph(static_cast<uint8_t>(b), cs);
      SCOPED_TRACE(b);
      EXPECT_GE(g, 0x20u);
      EXPECT_NE(g, 0x7Fu);
      // The C1 controls, 0x80 to 0x9F, which a terminal may obey like escape sequences.
      EXPECT_FALSE(g >= 0x80 && g < 0xA0);
      if (cs == Charset::kAscii) {
        EXPECT_LT(g, 0x7Fu);
      }
    }
  }
}

TEST(TerminalCells, GlyphsByLocale) {
  struct Case {
    uint8_t byte;
    char32_t utf8, cp866, ascii;
  };
  const Case cases[] = {
      {'A', U'A', U'A', U'A'},  {0x80, U'А', U'А', U'?'},
      {0xC9, U'╔', U'╔', U'+'}, {0xCD, U'═', U'═', U'-'},
      {0xBA, U'║', U'║', U'|'}, {0xB0, U'░', U'░', U'#'},
      {0x10, U'►', U'>', U'>'}, {0x01, U'☺', U'o', U'o'},
      {0x00, U' ', U' ', U' '}, {0xFF, U' ', U' ', U' '},
      {0x7F, U'⌂', U'^', U'^'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(kv::pc::ShownGlyph(c.byte, Charset::kUtf8), c.utf8);
    EXPECT_EQ(kv::pc::ShownGlyph(c.byte, Charset::kCp866), c.cp866);
    EXPECT_EQ(kv::pc::ShownGlyph(c.byte, Charset::kAscii), c.ascii);
  }
  // The normal screen after the end: the same choice as bytes.
  const std::string line = "\x80\xC9\x01 x";
  EXPECT_EQ(kv::pc::ShownText(line, Charset::kUtf8), "А╔☺ x");
  EXPECT_EQ(kv::pc::ShownText(line, Charset::kCp866), "\x80\xC9o x");
  EXPECT_EQ(kv::pc::ShownText(line, Charset::kAscii), "?+o x");
}

// The mono mapping (the colour ones are checked on a terminal by tmux).
// Each glyph a cell shows leads back to its byte, so that the screen's
// text printed on the normal screen is what the cells showed.
TEST(TerminalCells, EveryGlyphLeadsBackToItsByte) {
  // 0x00 and 0xFF are left out: both show as a blank, so the glyph could not name one byte.
  for (int b = 1; b < 0xFF; ++b)
    EXPECT_EQ(kv::pc::CellByteOf(kv::pc::GlyphOf(static_cast<uint8_t>(b))), b)
        << b;
  EXPECT_EQ(kv::pc::CellByteOf(U'\u2014'), -1);
}

TEST(TerminalCells, ScreenCharactersByLocale) {
  const std::u32string text = U"a\u0416\u263A\u2014\u0085";
  // U+0085 is a control character, so even UTF-8 gets the black square for it. In code page 866
  // the square is 0xFE, and the dash, which that page lacks, becomes one too.
  EXPECT_EQ(kv::pc::ShownCharacters(text, Charset::kUtf8),
            "a\u0416\u263A\u2014\u25A0");
  EXPECT_EQ(kv::pc::ShownCharacters(text, Charset::kCp866), "a\x86o\xFE\xFE");
  EXPECT_EQ(kv::pc::ShownCharacters(text, Charset::kAscii), "a?o##");
}

// The low four bits are the foreground, the next three the background: 30 is 0x1E, foreground 14
// on background 1, so bold and reversed. 0x87 is 7 with the top bit added, which changes nothing.
TEST(TerminalCells, MonochromeLooks) {
  struct Case {
    int attr;
    bool bold, dim, reverse;
  };
  const Case cases[] = {
      {7, false, false, false},    {8, false, true, false},
      {15, true, false, false},    {16, false, false, true},
      {30, true, false, true},     {27, false, false, true},  // comments
      {48, false, false, true},    {112, false, false, true},
      {0x87, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attr);
    auto look =
        kv::pc::LookOf(static_cast<uint8_t>(c.attr), ColourDepth::kMono);
    EXPECT_EQ(look.bold, c.bold);
    EXPECT_EQ(look.dim, c.dim);
    EXPECT_EQ(look.reverse, c.reverse);
  }
}

}  // namespace
