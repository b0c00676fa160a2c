// Placeholder until this group is built.
#include "platform/errors.h"
#include "widgets/widgets.h"

namespace kv {
void SearchPromptVC(const std::string&, std::string&, int& key) { key = 27; }
}  // namespace kv
