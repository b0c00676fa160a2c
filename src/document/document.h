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

}  // namespace kv
