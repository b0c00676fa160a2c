// Documents on disk: loading with the section index, saving, and the one
// case-insensitive search.
#pragma once

#include <string>

#include "platform/pool.h"

namespace kv {

// -1 when the file was read into lines and sections, 0 after a notice.
int LoadVC(const std::string& path, TextArray& lines, TextArray& sections);
std::string ExpandTabsVC(const std::string& text);

// -1 when every line was written, 0 after "Can't save the file".
int SaveVC(const std::string& path, const TextArray& lines);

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
