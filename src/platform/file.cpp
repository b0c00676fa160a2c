// Placeholder until this group is built.
#include "platform/errors.h"
#include "platform/file.h"

namespace kv {
namespace pc {
int ErrorNumberOfErrno(int, const std::string&) { return 57; }
// Fails for every path with 53, file not found, so no caller gets as far as reading.
void OpenInput(const std::string&) { RaiseError(53); }
long InputLength() { return 0; }
bool InputAtEnd() { return true; }
std::string ReadLine() { return ""; }
void OpenOutput(const std::string&) { RaiseError(70); }
void WriteLine(const std::string&) {}
// Stays false, since OpenInput and OpenOutput both raise before a channel could exist.
bool ChannelOpen() { return false; }
void CloseChannel() {}
void AbandonChannel() {}
std::string WriteEmergencyCopy(const std::string&, const std::vector<std::string>&) { return ""; }
}  // namespace pc
}  // namespace kv
