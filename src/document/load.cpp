// Placeholder until this group is built.
#include "platform/errors.h"
#include "document/document.h"

namespace kv {
int LoadVC(const std::string&, TextArray&, TextArray&) { return 0; }
std::string ExpandTabsVC(const std::string& t) { return t; }
}  // namespace kv
