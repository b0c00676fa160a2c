// The values that more than one layer shares, declared once. This header
// sits with the screen layer: it knows nothing of documents, which the
// shell holds (shell/state.h).
#pragma once

#include <string>

namespace kv {

// The screen's size: the terminal's at start and after each resize that
// leaves it at least 80 x 24. Pop-ups are laid out for 80 x 25 and move
// down by (ScreenRows - 25) / 2 and right by PopupColumnOffset().
extern int ScreenRows;
extern int ScreenColumns;
// (ScreenColumns - 80) / 2: how far right the pop-ups move.
int PopupColumnOffset();
// The program's title line: list boxes and the help window are as wide as
// the longer of it and AuthorLine; the exit banner starts with it.
extern std::string TitleLine;
// The cursor's column in the line the input field edits, kept between
// calls so that the editor's column survives the search prompt and a move
// to another line.
extern int CursorColumn;
// The text last searched for (at most 64 characters, no trailing blanks).
extern std::u32string SearchText;
// The text the last search and replace put in place of SearchText.
extern std::u32string ReplaceText;

// A line of 80 blanks.
std::string BlankLine();

}  // namespace kv
