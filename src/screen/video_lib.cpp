// Placeholder until this group is built.
#include "platform/errors.h"
#include "screen/video_lib.h"

namespace kv {
// The header's extern declaration gives this const array external linkage; without that include it
// would be private to this file. The empty braces zero all 5 x 8 bytes.
const uint8_t FrameChars[5][8] = {};
int CellOffset(int, int) { return 0; }
void Locate(int, int) {}
void SaveRect(int, int, int, int, std::string&) {}
void RestoreRect(int, int, const std::string&) {}
void PaintRect(int, int, int, int, int) {}
void PrintAttr(const std::string&, int) {}
void PrintTwoColour(const std::string&, int, int) {}
void DrawBox(int, int, int, int, int, int) {}
void ScrollRect(int, int, int, int, int, int) {}
void ScrollRectSized(int, int, int, int, int, int) {}
void ProgramPath(std::string&) {}
}  // namespace kv
