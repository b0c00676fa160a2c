/*
 * Converts ch with Cp866Of; position and attribute reach PutCell unchanged.
 */
#include "platform/stub_put_character.h"
#include "platform/text.h"
#include "platform/video.h"
namespace kv::pc {
void PutCharacter(int row, int col, char32_t ch, uint8_t attr) {
  PutCell(row, col, Cp866Of(ch), attr);
}
}  // namespace kv::pc
