// The key reader, and the screen following the terminal's size.
#include "screen/keys.h"

#include "platform/console/attributes.h"
#include "platform/console/console.h"
#include "platform/console/video.h"
#include "platform/text/text.h"
#include "shared.h"

namespace kv {

namespace {

int holds = 0;            // KeepScreenSize alive
bool resizeOwed = false;  // a resize came and is not yet taken

// The screen takes the terminal's size when it is at least the least one;
// true when that changed the screen.
bool FollowTerminal() {
  const int rows = pc::CurrentConsole().Rows();
  const int columns = pc::CurrentConsole().Columns();
  if (rows < pc::kLeastRows || columns < pc::kLeastColumns) return false;
  if (rows == pc::VideoRows() && columns == pc::VideoColumns()) return false;
  pc::ResizeScreen(rows, columns, pc::attr::kDesktop);
  ScreenRows = rows;
  ScreenColumns = columns;
  return true;
}

}  // namespace

KeepScreenSize::KeepScreenSize() { ++holds; }
KeepScreenSize::~KeepScreenSize() { --holds; }

void ForgetResize() { resizeOwed = false; }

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

void KeyVC(int& code, int& ch, char32_t& typed) {
  // Keys that arrived together are all taken, in order: only a question
  // drops what was typed before it showed (MessageVC).
  typed = 0;
  pc::RawKey key;
  for (;;) {
    if (resizeOwed && holds == 0) {
      resizeOwed = false;
      if (FollowTerminal()) {
        code = ResizeCode;
        ch = 0;
        return;
      }
    }
    key = pc::CurrentConsole().WaitKey();  // blocks until a key
    if (!key.resize) break;
    resizeOwed = true;
  }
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
  if (key.ascii == 0 && key.scan == 0 && key.text != 0) {
    code = ch = 0;
    typed = key.text;
    return;
  }
  if (key.ascii != 0) {
    code = 0;
    ch = key.ascii;
    if (IsKeyCharacter(ch)) {
      code = ch, ch = 0;
      return;
    }
    typed = key.text ? key.text
                     : pc::CharsOf866(std::string(1, static_cast<char>(ch)))[0];
    return;
  }
  code = key.scan;
  ch = 0;
}

void KeyVC(int& code, int& ch) {
  char32_t typed = 0;
  for (;;) {
    KeyVC(code, ch, typed);
    if (code != 0 || ch != 0 || typed == 0) return;
    pc::Beep();
  }
}

}  // namespace kv
