/*
 * Holds the single copy of the state the layers share, with its starting values.
 */
#include "shared.h"

namespace kv {

int ScreenRows = 25;
int ScreenColumns = 80;
std::string TitleLine = "KORVEL Configurations Editor, version 1.12";
int CursorColumn = 0;
std::u32string SearchText;
std::u32string ReplaceText;

int PopupColumnOffset() {
  // The half is rounded down: 81 columns give 0, 132 give 26.
  return ScreenColumns > 80 ? (ScreenColumns - 80) / 2 : 0;
}

std::string BlankLine() { return std::string(80, ' '); }

}  // namespace kv
