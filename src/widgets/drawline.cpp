// Placeholder until this group is built.
#include "platform/errors.h"
#include "widgets/widgets.h"

namespace kv {
void DrawLineVC(int, int, const std::string&) {}
}  // namespace kv
