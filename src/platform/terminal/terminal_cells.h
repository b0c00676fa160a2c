// How a cell of the video array looks on a terminal: its colours and its
// character, by what the terminal can show. Pure; the terminal console
// applies it.
#pragma once

#include <cstdint>
#include <string>

namespace kv::pc {

// What the locale lets the terminal show.
enum class Charset {
  kUtf8,   // every glyph
  kCp866,  // the bytes themselves (a code page 866 locale)
  kAscii,  // ASCII only: stand-ins for the rest
};

// Charset of a locale's codeset name (nl_langinfo(CODESET)).
Charset CharsetOfCodeset(const std::string& codeset);

enum class ColourDepth {
  kMono,     // no colours: reverse, bold and dim
  kEight,    // 8 colours: bright foregrounds as bold
  kSixteen,  // 16 colours
};

struct CellLook {
  int fg = 7;  // terminal colour numbers (0..15), unused in kMono
  int bg = 0;
  bool bold = false;
  bool dim = false;
  bool reverse = false;
};

// The terminal's number for PC colour n (0..15).
int TerminalColour(int pcColour);

// The look of a PC text attribute (blink, bit 7, is not shown).
CellLook LookOf(uint8_t attr, ColourDepth depth);

// The code point to show for a byte of the array in charset: never a
// control character.
char32_t ShownGlyph(uint8_t byte, Charset charset);

// A line of code page 866 text as bytes for the normal screen in charset.
std::string ShownText(const std::string& cp866, Charset charset);

// A line of what cells show (ScreenText) as bytes for the normal screen in
// charset: UTF-8 sends each as itself, the others each byte's glyph and the
// black square's for a character code page 866 lacks.
std::string ShownCharacters(const std::u32string& text, Charset charset);

}  // namespace kv::pc
