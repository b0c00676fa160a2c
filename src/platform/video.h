// The PC stand-in for text-mode video: one byte array of 160 x rows bytes
// (character, attribute per cell, row after row), the hardware cursor, and the
// BIOS-like services the screen library calls. Nothing here draws on a
// terminal; the console presents the array when the program waits for a key.
#pragma once

#include <cstdint>
#include <vector>

namespace kv::pc {

// Video memory of display page 0. Its size is 160 x VideoRows().
std::vector<uint8_t>& VideoMemory();
int VideoRows();

// 3 (colour) or 7 (monochrome); both use the same array.
int VideoMode();
void SetVideoMode(int mode);

// Sets the screen to 80 x rows: the array is resized and blanked (attr 7).
void SetScreenSize(int rows);

// Clears every cell to a blank in attr and homes the cursor.
void ClearScreen(int attr);

// Byte offset of cell (row, col), 1-based; -1 when the cell lies outside the
// array. Every write goes through it, so writes outside are dropped.
int CellIndex(int row, int col);
void PutCell(int row, int col, uint8_t ch, uint8_t attr);
void PutAttr(int row, int col, uint8_t attr);
uint8_t ReadChar(int row, int col);
uint8_t ReadAttr(int row, int col);

// Hardware cursor. PlaceCursor refuses (returns false) a place outside the
// terminal's rows or the 80 columns, as a BIOS refuses a row below the last.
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
// clears it; the vacated cells become blanks in attr.
void BiosScroll(int function, int count, int attr, int top, int left,
                int bottom, int right);

// Tells the console that rows top..bottom (1-based) scrolled by count lines,
// up when count > 0; a terminal can then scroll instead of repainting.
void NoteScroll(int top, int bottom, int count);

}  // namespace kv::pc
