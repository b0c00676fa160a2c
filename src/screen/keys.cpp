// The key reader.
#include "screen/keys.h"
#include "platform/console.h"

namespace kv {

bool IsKeyCharacter(int ch) {
  switch (ch) {
    case 8:
    case 9:
    case 13:
    case 21:
    case 25:
    case 27:
      return true;
  }
  return false;
}

void KeyVC(int& code, int& ch) {
  pc::Console& console = pc::CurrentConsole();
  console.DiscardTypeAhead();
  pc::RawKey key = console.WaitKey();  // blocks until a key arrives
  // With Shift held the keypad's Ins/0 key gives either of the two,
  // whatever the state of Num Lock.
  if (key.shift && (key.ascii == '0' || (key.ascii == 0 && key.scan == 82))) {
    code = ShiftInsCode;
    ch = 0;
    return;
  }
  if (key.ascii != 0) {
    code = 0;
    ch = key.ascii;
    if (IsKeyCharacter(ch)) code = ch, ch = 0;
    return;
  }
  code = key.scan;
  ch = 0;
}

}  // namespace kv
