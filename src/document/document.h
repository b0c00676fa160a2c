// Documents on disk: loading with the section index, saving, and the one
// case-insensitive search.
#pragma once

#include <string>
#include <string_view>

#include "platform/pool.h"

namespace kv {

// -1 when the file was read into lines and sections, 0 after a notice.
int LoadVC(const std::string& path, TextArray& lines, TextArray& sections);
std::string ExpandTabsVC(const std::string& text);

// -1 when every line was written, 0 after "Can't save the file".
int SaveVC(const std::string& path, const TextArray& lines);

// The line the loader makes of a line's bytes (its end left off): NULs
// dropped, cut or padded to 80 columns, tabs expanded.
void LoadedLineInto(std::string_view content, std::string& line);
// True when line is still what the loader made of content.
bool IsLoadedForm(std::string_view content, const std::string& line);
// A line whose text passes column 80 (tabs expanded): where in content its
// hidden rest begins, and how many columns of the window the byte there
// fills (a tab that begins inside it).
bool FindHiddenRest(std::string_view content, size_t& restAt, int& tailCols);
// Line i shows its first 80 columns of a longer line and holds the rest.
bool IsLongLine(const TextArray& lines, int i);
// Puts visible, the edited window part of long line i, before its hidden
// rest and its end; the line is then what the loader makes of that.
void ReplaceVisiblePart(TextArray& lines, int i, std::string visible);
// What a save writes: each line as read while it is what the loader made
// of it, else its text without trailing blanks, each with its own end (new
// lines get the document's); fillers after the last written line left off;
// then the bytes that followed the last line of the file.
std::string DocumentBytes(const TextArray& lines);

// 1-based position of the first case-insensitive match at or after start,
// or 0.
int FindText(int start, const std::string& text, const std::string& pattern);

// The first of lines from..to in which FindText(1, line, pattern) finds the
// pattern, with its position in at; 0 (and at 0) when none does.
int FindInLines(const TextArray& lines, int from, int to,
                const std::string& pattern, int& at);
// Seam for tests: FindInLines sifts 16 places at a time even where the
// machine could take 32.
extern bool NarrowSieve;

}  // namespace kv
