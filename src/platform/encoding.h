// The encodings a document may be in, beside code page 866: the tables
// that turn a document's bytes into code page 866 text and back, and the
// recognition of a file's encoding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::pc {

enum class Encoding : uint8_t { kCp866, kUtf8, kKoi8r, kCp1251 };

// The cell that stands, in a document of another encoding, for a character
// code page 866 lacks and for each byte of a broken UTF-8 sequence: the
// black square, which such a document can therefore not hold as a
// character of its own.
constexpr unsigned char kPlaceholder = 0xFE;

// "CP866", "UTF-8", "KOI8-R", "CP1251".
const char* EncodingName(Encoding e);
// A name or alias in any case (cp866, ibm866, 866; utf-8, utf8; koi8-r,
// koi8r; cp1251, windows-1251, 1251); false when unknown.
bool EncodingOfName(std::string_view name, Encoding& e);
// The known names for a message: "cp866, utf-8, koi8-r, cp1251".
std::string KnownEncodingNames();
// The most bytes one character takes in e.
int WidestForm(Encoding e);

// The code page 866 text of bytes in e: one byte a character, NULs left
// out, kPlaceholder for a character code page 866 lacks (in kCp866 the
// bytes themselves, NULs left out). Gives the characters read, NULs
// included.
size_t DecodeInto(Encoding e, std::string_view bytes, std::string& text);
// True when the code page 866 text of bytes in e, cut to text's length
// and padded with blanks, is text: DecodeInto's result compared as it is
// made, without being kept.
bool DecodesTo(Encoding e, std::string_view bytes, std::string_view text);
// True when no byte of bytes is past ASCII: the same text in every
// encoding.
bool IsAscii(std::string_view bytes);
// The characters of bytes in e (NULs included, one each).
size_t CharacterCount(Encoding e, std::string_view bytes);
// The bytes of the character at bytes[i] in e (a byte of a broken UTF-8
// sequence is one character).
size_t CharSizeAt(Encoding e, std::string_view bytes, size_t i);
// True when the code page 866 character has a form in e; kPlaceholder has
// none outside kCp866.
bool Encodable(Encoding e, unsigned char cp866);
bool EncodableText(Encoding e, std::string_view cp866);
// The bytes of code page 866 text in e; raises 5 for a character e lacks.
void EncodeInto(Encoding e, std::string_view cp866, std::string& bytes);
std::string Encode(Encoding e, std::string_view cp866);
// bytes in `from` as bytes in `to`, character by character; false when a
// character has no form in `to` or bytes hold a broken UTF-8 sequence.
bool Convert(Encoding from, Encoding to, std::string_view bytes,
             std::string& out);

// A well-formed UTF-8 sequence at s[i]: its length and code point; 0 when
// the byte there does not begin one (no overlong forms, no surrogates,
// nothing past U+10FFFF).
inline size_t Utf8SequenceAt(std::string_view s, size_t i, char32_t& cp) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  // Two bytes first: Cyrillic letters.
  if (b >= 0xC2 && b <= 0xDF) {
    if (s.size() - i < 2) return 0;
    const auto c = static_cast<unsigned char>(s[i + 1]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (char32_t(b & 0x1F) << 6) | (c & 0x3F);
    return 2;
  }
  size_t n;
  char32_t min;
  if (b >= 0xE0 && b <= 0xEF)
    n = 3, min = 0x800, cp = b & 0x0F;
  else if (b >= 0xF0 && b <= 0xF4)
    n = 4, min = 0x10000, cp = b & 0x07;
  else
    return 0;
  if (s.size() - i < n) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// True when bytes are well-formed UTF-8.
bool IsUtf8(std::string_view bytes);
// UTF-8's byte-order mark.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// The bytes at the start of a file in e that come before its first line
// and belong to no line: UTF-8's byte-order mark, which a save writes back
// as read; 0 in the 8-bit encodings, whose characters those bytes are.
size_t LeadingMarkSize(Encoding e, std::string_view bytes);
// The encoding of a file's text: UTF-8 when it is well-formed UTF-8 with a
// byte past ASCII; else what the statistical detector tells of code page
// 866, KOI8-R and CP1251 from the lines that hold such bytes; code page 866
// when it tells none of them (ASCII, too little text).
Encoding RecognizeEncoding(std::string_view bytes);
// The same, but empty where RecognizeEncoding falls back to code page 866
// for want of evidence: the encoding the bytes themselves tell.
std::optional<Encoding> ToldEncoding(std::string_view bytes);

}  // namespace kv::pc
