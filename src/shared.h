// The values that more than one layer shares, declared once. This header
// sits with the screen layer: it knows nothing of documents, which the
// shell holds (shell/state.h).
#pragma once

#include <string>

namespace kv {

// 25, 43 or 50, found at start; pop-ups move down by (ScreenRows - 25) / 2.
extern int ScreenRows;
// The program's title line: list boxes and the help window are as wide as
// the longer of it and AuthorLine; the exit banner starts with it.
extern std::string TitleLine;
// The cursor's column in the line the input field edits, kept between
// calls so that the editor's column survives the search prompt and a move
// to another line.
extern int CursorColumn;
// The text last searched for (at most 64 characters, no trailing blanks).
extern std::u32string SearchText;

// A line of 80 blanks.
std::string BlankLine();

}  // namespace kv
