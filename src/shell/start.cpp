// Placeholder until this group is built.
#include "platform/errors.h"
#include "shell/shell.h"

namespace kv {
int KvMain(const std::vector<std::string>&) { return 0; }
}  // namespace kv
