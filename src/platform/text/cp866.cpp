/*
 * Maps between code page 866 bytes, Unicode code points and UTF-8. kGlyphs gives the code point of
 * each byte, and ByteOf and CellByteOf go the other way, with -1 for a code point that has no
 * byte; the string functions run one character at a time through the table and ByteOf. CellByteOf
 * also finds the glyphs of bytes 1 to 0x1F, which ByteOf does not search.
 */
#include "platform/text/cp866.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kv::pc {

namespace {

const char32_t kGlyphs[256] = {
#include "platform/text/cp866_table.inc"
};

}  // namespace

char32_t GlyphOf(uint8_t byte) { return kGlyphs[byte]; }

int ByteOf(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp == 0x00A0) return 0xFF;
  for (int b = 0x80; b < 0xFF; ++b)
    if (kGlyphs[b] == cp) return b;
  return -1;
}

int CellByteOf(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp == 0x00A0) return 0xFF;
  // Every glyph past ASCII, sorted by code point, for a binary search: the
  // screen asks for each cell it paints.
  using Entry = std::pair<char32_t, uint8_t>;
  static const auto kSorted = [] {
    // Bytes 1 to 0x1F are 31 entries and 0x7F to 0xFE are 128, which fills the 159 places exactly.
    std::array<Entry, 32 + 127> t{};
    size_t n = 0;
    for (int b = 1; b < 0xFF; ++b)
      if (b < 0x20 || b >= 0x7F) t[n++] = {kGlyphs[b], static_cast<uint8_t>(b)};
    std::sort(t.begin(), t.begin() + n);
    return t;
  }();
  auto look = [&](char32_t c) {
    // Byte 0 sorts ahead of the real entries for c, so this lands on the lowest byte if several
    // share a glyph.
    auto it = std::lower_bound(kSorted.begin(), kSorted.end(), Entry{c, 0});
    return it != kSorted.end() && it->first == c ? int{it->second} : -1;
  };
  // Cyrillic and the line-drawing block, what most cells past ASCII show,
  // straight from tables made of the same search.
  static const auto kBlocks = [&] {
    std::array<std::array<int16_t, 256>, 2> t{};
    for (int k = 0; k < 256; ++k) {
      // The -1 for no byte has to survive in the table, hence a signed type wider than a byte.
      t[0][k] = static_cast<int16_t>(look(0x0400 + k));
      t[1][k] = static_cast<int16_t>(look(0x2500 + k));
    }
    return t;
  }();
  if (cp >= 0x0400 && cp < 0x0500) return kBlocks[0][cp - 0x0400];
  if (cp >= 0x2500 && cp < 0x2600) return kBlocks[1][cp - 0x2500];
  return look(cp);
}

bool Showable(char32_t cp) {
  return cp >= 0x20 && !(cp >= 0x7F && cp <= 0x9F) &&
         !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF;
}

void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // U+0416 gives 0xD0 0x96: 0x416 >> 6 is 0x10, and the low six bits are 0x16.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Utf8(char32_t cp) {
  std::string s;
  AppendUtf8(cp, s);
  return s;
}

std::string Utf8OfText(const std::string& cp866) {
  std::string out;
  for (unsigned char b : cp866) out += Utf8(GlyphOf(b));
  return out;
}

std::string Cp866OfUtf8(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char b = utf8[i];
    char32_t cp = b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for one, two or three bytes
    // to follow.
    if (extra) cp = b & (0x3F >> extra);
    ++i;
    for (int k = 0; k < extra && i < utf8.size(); ++k, ++i)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    int byte = ByteOf(cp);
    out += static_cast<char>(byte < 0 ? '?' : byte);
  }
  return out;
}

}  // namespace kv::pc
