// Placeholder until this group is built.
#include "platform/errors.h"
#include "document/document.h"

namespace kv {
int FindText(int, const std::string&, const std::string&) { return 0; }
}  // namespace kv
