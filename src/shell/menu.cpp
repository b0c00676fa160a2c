// Placeholder until this group is built.
#include "platform/errors.h"
#include "shell/shell.h"

namespace kv {
void EditFromCommandLine(const std::string&) {}
int RunFileMenu() { return 0; }
}  // namespace kv
namespace kv {
std::string UsageText() { return ""; }
std::string VersionText() { return ""; }
}  // namespace kv
