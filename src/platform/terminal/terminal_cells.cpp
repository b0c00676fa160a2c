#include "platform/terminal/terminal_cells.h"

#include <algorithm>
#include <cctype>

#include "platform/console/attributes.h"
#include "platform/console/video.h"
#include "platform/text/cp866.h"

namespace kv::pc {

namespace {

// ASCII stand-ins for the PC glyphs of the control codes 0x00-0x1F.
constexpr char kControlStandIn[] = " oo*****#o#*****><|!PS_|^v><L-^v";
static_assert(sizeof kControlStandIn == 33);

char AsciiStandIn(uint8_t b) {
  if (b < 0x20) return kControlStandIn[b];
  if (b < 0x7F) return static_cast<char>(b);
  if (b == 0x7F) return '^';               // the house glyph
  if (b >= 0xB0 && b <= 0xB2) return '#';  // shades
  if (b == 0xB3 || b == 0xBA) return '|';
  if (b == 0xC4 || b == 0xCD) return '-';
  if (b >= 0xB4 && b <= 0xDA) return '+';  // corners and junctions
  if (b >= 0xDB && b <= 0xDF) return '#';  // blocks
  switch (b) {
    case 0xF8:
      return 'o';  // degree
    case 0xF9:
    case 0xFA:
      return '.';
    case 0xFB:
      return 'v';  // root
    case 0xFC:
      return 'N';  // numero
    case 0xFD:
      return '*';
    case 0xFE:
      return '#';
    case 0xFF:
      return ' ';
  }
  return '?';  // letters this locale cannot show
}

}  // namespace

Charset CharsetOfCodeset(const std::string& codeset) {
  std::string c;
  for (char ch : codeset)
    if (ch != '-' && ch != '_')
      c += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (c == "UTF8") return Charset::kUtf8;
  if (c == "IBM866" || c == "CP866" || c == "866" || c == "CSIBM866")
    return Charset::kCp866;
  return Charset::kAscii;
}

int TerminalColour(int pcColour) {
  // PC order is blue-green-red in bits 0-2; the terminal's is red-green-blue.
  static constexpr int kLow[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kLow[pcColour & 7] | (pcColour & 8);
}

CellLook LookOf(uint8_t attr, ColourDepth depth) {
  constexpr int kCommentColour = attr::kComment & 0x0F;
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  CellLook look;
  switch (depth) {
    case ColourDepth::kSixteen:
      look.fg = TerminalColour(fg);
      look.bg = TerminalColour(bg);
      break;
    case ColourDepth::kEight:
      look.fg = TerminalColour(fg & 7);
      look.bg = TerminalColour(bg);
      look.bold = (fg & 8) != 0;
      break;
    case ColourDepth::kMono:
      look.reverse = bg != 0;
      look.dim = (attr & 0x7F) == attr::kShadow;
      // Comments (light cyan) stay normal beside the bold text (yellow), so
      // that the part from the ';' on still stands apart.
      look.bold = (fg & 8) != 0 && !look.dim && fg != kCommentColour;
      break;
  }
  return look;
}

char32_t ShownGlyph(uint8_t byte, Charset charset) {
  switch (charset) {
    case Charset::kUtf8:
      return GlyphOf(byte);
    case Charset::kCp866:
      // The locale turns the code point back into the same byte; controls
      // have no glyph there.
      if (byte < 0x20 || byte == 0x7F) return AsciiStandIn(byte);
      return GlyphOf(byte);
    case Charset::kAscii:
      break;
  }
  return static_cast<unsigned char>(AsciiStandIn(byte));
}

std::string ShownText(const std::string& cp866, Charset charset) {
  std::string out;
  for (unsigned char b : cp866) {
    if (charset == Charset::kUtf8)
      out += Utf8(GlyphOf(b));
    else if (charset == Charset::kCp866 && b >= 0x20 && b != 0x7F)
      out += static_cast<char>(b == 0xFF ? ' ' : b);
    else
      out += AsciiStandIn(b);
  }
  return out;
}

std::string ShownCharacters(const std::u32string& text, Charset charset) {
  if (charset == Charset::kUtf8) {
    std::string out;
    for (char32_t ch : text) {
      int byte = CellByteOf(ch);
      out += Utf8(byte >= 0      ? GlyphOf(static_cast<uint8_t>(byte))
                  : Showable(ch) ? ch
                                 : GlyphOf(kSideCellByte));
    }
    return out;
  }
  std::string cp866;
  for (char32_t ch : text) {
    int byte = CellByteOf(ch);
    cp866 += static_cast<char>(byte < 0 ? kSideCellByte : byte);
  }
  return ShownText(cp866, charset);
}

}  // namespace kv::pc
