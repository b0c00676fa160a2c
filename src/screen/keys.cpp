// Placeholder until this group is built.
#include "platform/errors.h"
#include "screen/keys.h"

namespace kv {
void KeyVC(int& code, int& ch) { code = 27; ch = 0; }
int RowsVC() { return 25; }
std::string HomeDirVC() { return ""; }
std::string FileNameVC(const std::string& p) { return p; }
void FrameVC(const std::string&) {}
}  // namespace kv
