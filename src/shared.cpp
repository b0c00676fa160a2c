#include "shared.h"

namespace kv {

int ScreenRows = 25;
std::string TitleLine = "KORVEL Configurations Editor, version 1.12";
int CursorColumn = 0;
std::u32string SearchText;

std::string BlankLine() { return std::string(80, ' '); }

}  // namespace kv
