// Fixed-width number fields: the free-memory figure and the section
// line-number field.
#pragma once

#include <string>

namespace kv {

std::string NumText(double x);
std::string RightField(const std::string& s, int w);
// Exactly 7 characters: "345.678", or whole KiB as "  4096K" from 1,000,000.
std::string FreeMemoryText(long n);

}  // namespace kv
