// The one case-insensitive search, shared by the pick lists, the loader and
// the editor.
#pragma once

#include <string>

namespace kv {

// 1-based position of the first case-insensitive match at or after start,
// or 0.
int FindText(int start, const std::string& text, const std::string& pattern);

}  // namespace kv
