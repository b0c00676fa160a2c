// Placeholder until this group is built.
#include "platform/errors.h"
#include "widgets/widgets.h"

namespace kv {
void HelpVC(int) {}
}  // namespace kv
