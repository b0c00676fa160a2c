/*
 * Turns bytes into code points and back, and measures and paints those code points in screen
 * columns. The 8-bit encodings share one path: HighChars supplies the characters past ASCII,
 * DecodeChars indexes them by byte, and ByteIn searches the same set sorted by character; UTF-8 is
 * handled apart, by sequence. The lookup tables are built on first use and only read after that.
 * Widths all rest on ColumnsAt, which has to be fed the running column because a tab's width
 * depends on where it starts.
 */
#include "platform/text/text.h"

#include <algorithm>
#include <array>
#include <bitset>

#include "platform/text/cp866.h"

namespace kv::pc {

namespace {

// Both ends belong to the range. It is declared ahead of the include because the tables there are
// made of it.
struct CharRange {
  char32_t first, last;
};

#include "platform/text/char_tables.inc"

// The ranges must be sorted and must not overlap: the search finds the first range that starts
// after c, so only the one before it can hold c.
template <size_t N>
bool InRanges(const CharRange (&ranges)[N], char32_t c) {
  const CharRange* end = ranges + N;
  const CharRange* r = std::upper_bound(
      ranges, end, c,
      [](char32_t v, const CharRange& x) { return v < x.first; });
  return r != ranges && c <= (r - 1)->last;
}

// Code page 866's characters past ASCII; 0xFF is the no-break space.
char32_t Cp866Char(unsigned char b) {
  return b == 0xFF ? U'\u00A0' : GlyphOf(b);
}

const char32_t* HighChars(Encoding e) {
  static const auto cp866 = [] {
    std::array<char32_t, 128> t{};
    // The counter is an int because an unsigned char could never exceed 0xFF and the loop would
    // not end.
    for (int b = 0x80; b <= 0xFF; ++b)
      t[b - 0x80] = Cp866Char(static_cast<unsigned char>(b));
    return t;
  }();
  switch (e) {
    case Encoding::kKoi8r:
      return kKoi8rChars;
    case Encoding::kCp1251:
      return kCp1251Chars;
    default:
      return cp866.data();
  }
}

// An 8-bit encoding's characters past ASCII with their bytes, by character.
struct ByteOfChar {
  std::array<std::pair<char32_t, uint8_t>, 128> sorted;
  int count = 0;
};

ByteOfChar MakeByteOfChar(Encoding e) {
  ByteOfChar t;
  const char32_t* high = HighChars(e);
  // A zero entry marks a byte without a character; it is left out, so count can be below 128 and
  // only the first count entries are valid.
  for (int b = 0; b < 128; ++b)
    if (high[b])
      t.sorted[t.count++] = {high[b], static_cast<uint8_t>(b + 0x80)};
  std::sort(t.sorted.begin(), t.sorted.begin() + t.count);
  return t;
}

// The byte of c in an 8-bit encoding, or -1.
int ByteIn(Encoding e, char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  if (IsRawByte(c)) {
    // A raw byte stays itself only where the byte reads as no character.
    const int b = static_cast<int>(c - kRawByte);
    // For example, 0xDC98 gives b = 0x98 and looks at entry 0x18; CP1251 has no character there,
    // so the byte comes back as 0x98.
    return HighChars(e)[b - 0x80] == 0 ? b : -1;
  }
  // The index is the numeric value of the encoding, so the order here must follow the enumerators.
  static const ByteOfChar tables[4] = {
      MakeByteOfChar(Encoding::kCp866), ByteOfChar(),
      MakeByteOfChar(Encoding::kKoi8r), MakeByteOfChar(Encoding::kCp1251)};
  const ByteOfChar& t = tables[static_cast<int>(e)];
  const auto end = t.sorted.begin() + t.count;
  const auto it = std::lower_bound(t.sorted.begin(), end, c,
                                   [](const std::pair<char32_t, uint8_t>& x,
                                      char32_t v) { return x.first < v; });
  return it != end && it->first == c ? it->second : -1;
}

}  // namespace

void DecodeChars(Encoding e, std::string_view bytes, std::u32string& chars) {
  chars.reserve(chars.size() + bytes.size());
  if (e != Encoding::kUtf8) {
    const char32_t* high = HighChars(e);
    for (unsigned char b : bytes) {
      if (b < 0x80)
        chars += b;
      else
        chars += high[b - 0x80] ? high[b - 0x80] : kRawByte + b;
    }
    return;
  }
  for (size_t i = 0; i < bytes.size();) {
    char32_t cp;
    const size_t n = Utf8SequenceAt(bytes, i, cp);
    // A bad sequence uses up just one byte, so decoding tries again at the very next byte and the
    // loop always advances.
    if (n == 0) {
      chars += kRawByte + static_cast<unsigned char>(bytes[i]);
      ++i;
    } else {
      chars += cp;
      i += n;
    }
  }
}

std::u32string DecodeChars(Encoding e, std::string_view bytes) {
  std::u32string chars;
  DecodeChars(e, bytes, chars);
  return chars;
}

bool EncodeChars(Encoding e, std::u32string_view chars, std::string& bytes) {
  bytes.reserve(bytes.size() + chars.size());
  for (char32_t c : chars) {
    if (e == Encoding::kUtf8) {
      // Raw bytes lie inside the surrogate range, so this test has to come before the one that
      // refuses surrogates.
      if (IsRawByte(c))
        bytes += static_cast<char>(c - kRawByte);
      else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
      else
        AppendUtf8(c, bytes);
      continue;
    }
    const int b = ByteIn(e, c);
    if (b < 0) return false;
    bytes += static_cast<char>(b);
  }
  return true;
}

// Accepts the same characters as EncodeChars, so the two conditions must change together.
bool HasForm(Encoding e, char32_t c) {
  if (e == Encoding::kUtf8)
    return IsRawByte(c) || (c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF));
  return ByteIn(e, c) >= 0;
}

size_t ByteOffsetOf(Encoding e, std::string_view bytes, size_t n) {
  if (e != Encoding::kUtf8) return std::min(n, bytes.size());
  size_t i = 0;
  // Steps exactly as DecodeChars does, a broken byte counting as one character, so n can be an
  // index into the decoded string.
  for (; i < bytes.size() && n > 0; --n) {
    char32_t cp;
    const size_t size = Utf8SequenceAt(bytes, i, cp);
    i += size ? size : 1;
  }
  return i;
}

unsigned char Cp866Of(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  // The highest code page 866 has is the black square.
  constexpr char32_t kHighest = 0x25A0;
  // Indexed directly by code point. Zero can mean "no byte" because the bytes stored are all 0x80
  // or above.
  static const auto table = [] {
    std::array<uint8_t, kHighest + 1> t{};
    for (int b = 0x80; b <= 0xFF; ++b)
      t[Cp866Char(static_cast<unsigned char>(b))] = static_cast<uint8_t>(b);
    return t;
  }();
  if (c > kHighest || table[c] == 0) return kPlaceholder;
  return table[c];
}

std::string Cp866Text(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) out += static_cast<char>(Cp866Of(c));
  return out;
}

std::u32string CharsOf866(std::string_view cp866) {
  return DecodeChars(Encoding::kCp866, cp866);
}

std::string PictureOf(std::u32string_view chars, int width) {
  std::string out;
  for (char32_t c : chars) {
    // Each column is one byte of out, so its size is also the current column.
    if (static_cast<int>(out.size()) >= width) break;
    const int n = ColumnsAt(c, static_cast<int>(out.size()));
    const unsigned char shown = c == '\t' ? ' '
                                : n == 2  ? kPlaceholder
                                          : Cp866Of(c);
    out.append(static_cast<size_t>(n), static_cast<char>(shown));
  }
  // A tab or wide character may run past the edge: with width 4, "ab" and a tab make 8 columns,
  // which are cut to 4.
  if (static_cast<int>(out.size()) > width) out.resize(width);
  return out;
}

bool IsWide(char32_t c) { return c >= 0x1100 && InRanges(kWideRanges, c); }

namespace {

// Raw bytes are ruled out before the search, so a broken byte is never taken for a combining mark.
bool ZeroWidth(char32_t c) {
  return c >= 0xAD && !IsRawByte(c) && InRanges(kZeroWidthRanges, c);
}

}  // namespace

bool IsZeroWidth(char32_t c) {
  // The screen asks for each character it paints: the characters below
  // U+3000 (Latin, Cyrillic, line drawing) from a table of the same rule.
  constexpr char32_t kLow = 0x3000;
  static const auto kTable = [] {
    std::bitset<kLow> t;
    for (char32_t x = 0; x < kLow; ++x) t[x] = ZeroWidth(x);
    return t;
  }();
  return c < kLow ? kTable[c] : ZeroWidth(c);
}

int ColumnsAt(char32_t c, int col) {
  // At column 5 a tab takes 3 columns; at column 8, already on a stop, it takes a full 8, never 0.
  if (c == '\t') return kTabStop - col % kTabStop;
  return IsWide(c) ? 2 : 1;
}

int DisplayWidth(std::u32string_view chars) {
  int col = 0;
  for (char32_t c : chars) col += ColumnsAt(c, col);
  return col;
}

int ColumnOfChar(std::u32string_view chars, size_t i) {
  int col = 0;
  for (size_t k = 0; k < i && k < chars.size(); ++k)
    col += ColumnsAt(chars[k], col);
  return col;
}

// Walks until a character ends beyond col. For "a", tab, "b" the ends are 1, 8 and 9, so column 5
// gives index 1, column 8 gives 2 and column 9 gives 3.
size_t CharAtColumn(std::u32string_view chars, int col) {
  int at = 0;
  for (size_t k = 0; k < chars.size(); ++k) {
    const int next = at + ColumnsAt(chars[k], at);
    if (col < next) return k;
    at = next;
  }
  return chars.size();
}

}  // namespace kv::pc
