// The key reader.
#include "screen/keys.h"
#include "platform/console.h"

namespace kv {

bool IsKeyCharacter(int ch) {
  switch (ch) {
    case key::kBackspace:
    case key::kTab:
    case key::kEnter:
    case key::kCtrlU:
    case key::kCtrlY:
    case key::kEsc:
      return true;
  }
  return false;
}

void KeyVC(int& code, int& ch) {
  // Keys that arrived together are all taken, in order: only a question
  // drops what was typed before it showed (MessageVC).
  pc::RawKey key = pc::CurrentConsole().WaitKey();  // blocks until a key
  // With Shift held the keypad's Ins/0 key gives either of the two,
  // whatever the state of Num Lock.
  if (key.shift &&
      (key.ascii == '0' || (key.ascii == 0 && key.scan == pc::scan::kIns))) {
    code = ShiftInsCode;
    ch = 0;
    return;
  }
  // Shift+Up and Shift+Down have codes of their own; Shift with the other
  // cursor keys leaves them as they are.
  if (key.shift && key.ascii == 0 &&
      (key.scan == pc::scan::kUp || key.scan == pc::scan::kDown)) {
    code = key.scan == pc::scan::kUp ? ShiftUpCode : ShiftDownCode;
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
