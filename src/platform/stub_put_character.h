// Stand-in until the cells that hold any character arrive.
#pragma once
#include <cstdint>
namespace kv::pc {
void PutCharacter(int row, int col, char32_t ch, uint8_t attr);
}
