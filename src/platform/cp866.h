// Code page 866 <-> Unicode, for showing cells and taking typed characters.
#pragma once

#include <cstdint>
#include <string>

namespace kv::pc {

// The code point a byte shows as: code page 866, with the PC glyphs for the
// control codes (so no byte reaches a terminal as a control), 0x00 and 0xFF
// as a blank.
char32_t GlyphOf(uint8_t byte);

// The byte a typed character stands for, or -1 when code page 866 lacks it.
// Control characters map to themselves; U+00A0 gives 0xFF.
int ByteOf(char32_t codePoint);

// The byte a character is shown by in a cell: as ByteOf, and besides the
// byte of each PC glyph of a control code (U+263A gives 1, U+2302 0x7F);
// -1 when code page 866 has none.
int CellByteOf(char32_t codePoint);

// A character a terminal may be sent as itself: no control character (C0,
// DEL, C1), no surrogate, nothing past U+10FFFF.
bool Showable(char32_t codePoint);

// UTF-8 of a code point (appended to out), and of a code page 866 text shown
// glyph by glyph.
void AppendUtf8(char32_t codePoint, std::string& out);
std::string Utf8(char32_t codePoint);
std::string Utf8OfText(const std::string& cp866);

// Code page 866 bytes of a UTF-8 text (used by tests and built-in texts);
// characters the code page lacks become '?'.
std::string Cp866OfUtf8(const std::string& utf8);

}  // namespace kv::pc
