// Placeholder until this group is built.
#include "platform/errors.h"
#include "document/document.h"

namespace kv {
int SaveVC(const std::string&, const TextArray&) { return 0; }
}  // namespace kv
