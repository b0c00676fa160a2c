// A document's characters, for editing and showing its lines: each
// character of a line's bytes in the document's encoding as a code point,
// and a byte that reads as no character (a broken UTF-8 sequence, CP1251's
// 0x98) as a raw byte, so that the bytes come back exactly; and the columns
// each character takes on the screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text/encoding.h"

namespace kv::pc {

// A raw byte b (0x80..0xFF) is the code point kRawByte + b: a lone
// surrogate, which no encoding gives and no key types.
constexpr char32_t kRawByte = 0xDC00;
constexpr bool IsRawByte(char32_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// The characters of bytes in e, appended to chars; each decodes to exactly
// its own bytes again (EncodeChars).
void DecodeChars(Encoding e, std::string_view bytes, std::u32string& chars);
std::u32string DecodeChars(Encoding e, std::string_view bytes);
// The bytes of chars in e, appended to bytes; false, with bytes as far as
// they went, at the first character e has no form for.
bool EncodeChars(Encoding e, std::u32string_view chars, std::string& bytes);
// True when e has a form for c: a character of its own, or a raw byte of a
// byte that reads as no character in e.
bool HasForm(Encoding e, char32_t c);
// The byte offset in bytes (in e) where character n begins (bytes.size()
// past the last).
size_t ByteOffsetOf(Encoding e, std::string_view bytes, size_t n);

// The code page 866 byte of c: its own, the control codes as themselves,
// kPlaceholder (the black square) where code page 866 lacks it.
unsigned char Cp866Of(char32_t c);
// Characters as code page 866 text, and code page 866 text as characters.
std::string Cp866Text(std::u32string_view chars);
std::u32string CharsOf866(std::string_view cp866);

// Characters as the screen shows them, as code page 866 text of at most
// width columns: tabs as blanks to their stops, a wide character as two
// black squares.
std::string PictureOf(std::u32string_view chars, int width);

// The tab stops are every 8 columns.
constexpr int kTabStop = 8;
// The screen columns c takes when it begins at column col (0-based): a tab
// up to the next stop, a wide character two, any other one.
int ColumnsAt(char32_t c, int col);
// East Asian wide and full-width characters take two columns.
bool IsWide(char32_t c);
// Combining marks and format characters have no column of their own: the
// screen shows them as a black square of one column.
bool IsZeroWidth(char32_t c);
// The display width of chars (tabs to their stops).
int DisplayWidth(std::u32string_view chars);
// The display column (0-based) where character i of chars begins; past the
// last, the width.
int ColumnOfChar(std::u32string_view chars, size_t i);
// The character whose columns hold display column col (0-based): a column
// inside a tab or a wide character goes to its start; past the end, the
// character count.
size_t CharAtColumn(std::u32string_view chars, int col);

}  // namespace kv::pc
