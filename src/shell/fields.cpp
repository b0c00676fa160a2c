// Placeholder until this group is built.
#include "platform/errors.h"
#include "shell/fields.h"

namespace kv {
std::string NumText(double) { return ""; }
std::string RightField(const std::string& s, int) { return s; }
std::string FreeMemoryText(long) { return "       "; }
}  // namespace kv
