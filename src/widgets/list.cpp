// Placeholder until this group is built.
#include "platform/errors.h"
#include "widgets/widgets.h"

namespace kv {
void ListVC(const std::string&, const TextArray&, int, int, int&, int&, int& key) { key = 27; }
}  // namespace kv
