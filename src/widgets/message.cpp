// Placeholder until this group is built.
#include "platform/errors.h"
#include "widgets/widgets.h"

namespace kv {
int MessageVC(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&, int) { return 0; }
}  // namespace kv
