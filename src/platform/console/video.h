// The PC stand-in for text-mode video: one byte array of 2 x columns x rows
// bytes (character, attribute per cell, row after row), the hardware cursor,
// and the BIOS-like services the screen library calls. Beside the array, the
// side table: for a cell that shows a character code page 866 lacks, that
// character (the array holds the black square there). Nothing here draws on
// a terminal; the console presents both when the program waits for a key.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kv::pc {

// The least screen the program lays itself out on: 24 rows give a text
// window of 22.
constexpr int kLeastRows = 24;
constexpr int kLeastColumns = 80;

// The byte a cell with a side character holds: the black square.
constexpr uint8_t kSideCellByte = 0xFE;

// Video memory of display page 0. Its size is 2 x VideoColumns() x
// VideoRows().
std::vector<uint8_t>& VideoMemory();
// The side table, one entry a cell (the cell at byte i of the array is entry
// i / 2): a character code page 866 lacks, or 0. An entry counts only while
// its cell holds kSideCellByte, so a byte written straight into the array
// hides it.
std::vector<char32_t>& SideCharacters();
int VideoRows();
int VideoColumns();

// 3 (colour) or 7 (monochrome); both use the same array.
int VideoMode();
void SetVideoMode(int mode);

// Sets the screen to columns x rows (80 when not given): the array is
// resized and blanked (attr 7).
void SetScreenSize(int rows, int cols = 80);
// The screen takes a new size keeping what its top-left corner holds; the
// new cells are blanks in attr. The cursor stays, moved inside when the
// screen shrank past it.
void ResizeScreen(int rows, int cols, uint8_t attr);

// Clears every cell to a blank in attr and homes the cursor.
void ClearScreen(int attr);

// Byte offset of cell (row, col), 1-based; -1 when the cell lies outside the
// array. Every write goes through it, so writes outside are dropped.
int CellIndex(int row, int col);
// A byte written into a cell takes the place of its side character.
void PutCell(int row, int col, uint8_t ch, uint8_t attr);
void PutAttr(int row, int col, uint8_t attr);
uint8_t ReadChar(int row, int col);
uint8_t ReadAttr(int row, int col);

// A character in a cell: its code page 866 byte (the byte whose glyph it is;
// control characters as their own bytes, shown by their PC glyphs), or else
// kSideCellByte with the character in the side table. A character no
// terminal may be sent (C1 controls, surrogates, past U+10FFFF) is the black
// square alone. The caller puts only characters of one column there.
void PutCharacter(int row, int col, char32_t ch, uint8_t attr);
// The same for chars.size() cells of a row from col on (as far as the row
// goes), attrs[k] the attribute of chars[k]: a line painted at once.
void PutCharacters(int row, int col, std::u32string_view chars,
                   const uint8_t* attrs);
// What a cell shows: its side character, else the glyph of its byte (the PC
// glyphs for the control bytes, 0x00 and 0xFF as a blank). Never a control
// character; a blank outside the array.
char32_t CellCharacter(int row, int col);

// Hardware cursor. PlaceCursor refuses (returns false) a place outside the
// screen's rows or columns, as a BIOS refuses a row below the last.
bool PlaceCursor(int row, int col);
void GetCursor(int& row, int& col);
void ShowCursor(bool visible);
bool CursorVisible();
void SetCursorShape(int startLine, int endLine);

// The BIOS scroll functions.
constexpr int kBiosScrollUp = 6;
constexpr int kBiosScrollDown = 7;

// BIOS scroll (kBiosScrollUp or kBiosScrollDown) of the window top..bottom,
// left..right (0-based, inclusive): count lines, 0 or the window's height
// clears it; the vacated cells become blanks in attr. Side characters move
// with their cells.
void BiosScroll(int function, int count, int attr, int top, int left,
                int bottom, int right);

// Tells the console that rows top..bottom (1-based) scrolled by count lines,
// up when count > 0; a terminal can then scroll instead of repainting.
void NoteScroll(int top, int bottom, int count);

}  // namespace kv::pc
