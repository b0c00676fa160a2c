// Placeholder until this group is built.
#include "platform/errors.h"
#include "editor/editor.h"

namespace kv {
void EditVC(const std::string&, TextArray&, const TextArray&) {}
}  // namespace kv
