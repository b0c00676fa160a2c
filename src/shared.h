// The values every module of the program shares, declared once.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pool.h"

namespace kv {

// 25, 43 or 50, found at start; pop-ups move down by (ScreenRows - 25) / 2.
extern int ScreenRows;
// The program's title and authorship lines: list boxes and the help window
// are as wide as the longer of them.
extern std::string TitleLine;
extern std::string AuthorLine;
// Whom to tell: ends the exit banner and the fault reports.
extern std::string ContactLine;
// The executable's directory ending in "/", or empty.
extern std::string HomeDir;

// The document: lines 1..N of exactly 80 characters (code page 866), index 0
// unused, the upper bound is the line count.
extern TextArray TextLines;
// The control file's lines, read like a document.
extern TextArray ControlLines;
// The section index: 45-character entries, the name in 1-40, the header's
// line number right-aligned in 41-45.
extern TextArray SectionList;
// The file menu's entries: control-file lines without trailing blanks.
extern TextArray FileList;

// The cursor's column in the line the input field edits; negative on entry
// selects the field's editor-line mode. Kept between calls.
extern int CursorColumn;
// The text last searched for (at most 64 characters, no trailing blanks).
extern std::string SearchText;
// The line cut with Ctrl+Y (80 characters), kept for the whole run.
extern std::string LineBuffer;
// The bytes that line was read from, its end the last LineBufferEndSize of
// them; empty when it was not read from a file. They go with the line into
// whichever document it is put.
extern std::string LineBufferBytes;
extern uint32_t LineBufferEndSize;
// The encoding of those bytes: the document's the line was cut from.
extern pc::Encoding LineBufferEncoding;
// The menu entry chosen last, kept from one menu pass to the next.
extern int MenuChoice;

// A line of 80 blanks.
std::string BlankLine();
// Puts every shared value back as at program start, AuthorLine and
// ContactLine from the settings in force (tests run the program many times
// in one process).
void ResetSharedState();

}  // namespace kv
