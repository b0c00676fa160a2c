// The key reader, the environment probes and the application frame.
#pragma once

#include <string>

#include "platform/console/keycodes.h"

namespace kv {

// Key codes reported for Shift+Ins, Shift+Up and Shift+Down: 1000 and the
// key's extended code, apart from the plain keys'.
constexpr int ShiftInsCode = 1082;
constexpr int ShiftUpCode = 1072;
constexpr int ShiftDownCode = 1080;
// The terminal's marks around a paste (no PC keys).
constexpr int PasteBeginCode = pc::scan::kPasteBegin;
constexpr int PasteEndCode = pc::scan::kPasteEnd;

// Key code reported once the screen has taken a new size of the terminal:
// the screen's owner lays itself out again.
constexpr int ResizeCode = 3000;

// The key codes KeyVC reports: the extended code of a key, or the
// character of a key character (IsKeyCharacter).
namespace key {
constexpr int kBackspace = pc::ascii::kBackspace;
constexpr int kTab = pc::ascii::kTab;
constexpr int kEnter = pc::ascii::kEnter;
constexpr int kCtrlU = pc::ascii::kCtrlU;
constexpr int kCtrlY = pc::ascii::kCtrlY;
constexpr int kEsc = pc::ascii::kEsc;
constexpr int kAltBackspace = pc::scan::kBackspace;
constexpr int kF1 = pc::scan::kF1;
constexpr int kF2 = pc::scan::kF2;
constexpr int kF3 = pc::scan::kF3;
constexpr int kF4 = pc::scan::kF4;
constexpr int kF5 = pc::scan::kF5;
constexpr int kF6 = pc::scan::kF6;
constexpr int kF7 = pc::scan::kF7;
constexpr int kF8 = pc::scan::kF8;
constexpr int kF9 = pc::scan::kF9;
constexpr int kShiftF7 = pc::scan::kShiftF1 + 6;
constexpr int kF10 = pc::scan::kF10;
constexpr int kHome = pc::scan::kHome;
constexpr int kUp = pc::scan::kUp;
constexpr int kPgUp = pc::scan::kPgUp;
constexpr int kLeft = pc::scan::kLeft;
constexpr int kRight = pc::scan::kRight;
constexpr int kEnd = pc::scan::kEnd;
constexpr int kDown = pc::scan::kDown;
constexpr int kPgDn = pc::scan::kPgDn;
constexpr int kIns = pc::scan::kIns;
constexpr int kDel = pc::scan::kDel;
constexpr int kCtrlEnd = pc::scan::kCtrlEnd;
constexpr int kCtrlHome = pc::scan::kCtrlHome;
constexpr int kCtrlPgUp = pc::scan::kCtrlPgUp;
constexpr int kCtrlPgDn = pc::scan::kCtrlPgDn;
constexpr int kShiftF1 = pc::scan::kShiftF1;  // Shift+F2..F10 run on from it
constexpr int kAltE = pc::scan::kAltE;
constexpr int kAltL = pc::scan::kAltL;
}  // namespace key

// True for the characters reported as key codes rather than typed text:
// Backspace, Tab, Enter, Ctrl+U, Ctrl+Y and Esc.
bool IsKeyCharacter(int ch);

// Waits for one key: code 0 and the character, or the key code and 0. A
// resize of the terminal to at least 80 x 24 gives the screen that size
// (what it holds stays in its top-left corner, the new cells desktop blue,
// ScreenRows and ScreenColumns follow) and ResizeCode, once; while a
// KeepScreenSize is alive both wait until the last has gone. Below 80 x 24
// the screen keeps its size and the terminal shows a notice.
void KeyVC(int& code, int& ch);
// The same, with the character typed as Unicode in typed (0 for a key that
// types none); a character code page 866 lacks comes with ch 0 (the plain
// KeyVC refuses it with a beep and waits for the next key).
void KeyVC(int& code, int& ch, char32_t& typed);

// Held by what cannot lay itself out again while it runs (a pop-up, so that
// every place it drew and saved stays on the screen): a resize meanwhile is
// neither taken nor reported; the first KeyVC after the last hold has gone
// takes and reports it.
class KeepScreenSize {
 public:
  KeepScreenSize();
  ~KeepScreenSize();
  KeepScreenSize(const KeepScreenSize&) = delete;
  KeepScreenSize& operator=(const KeepScreenSize&) = delete;
};

// A resize not yet reported is forgotten (a new run).
void ForgetResize();

// The terminal's rows and columns, at least 24 and 80: the screen's size.
int RowsVC();
int ColumnsVC();
// The executable's directory ending in "/", or empty.
std::string HomeDirVC();
// The part of path after its last "/".
std::string FileNameVC(const std::string& path);
// The title bar, the desktop and the function-key bar.
void FrameVC(const std::string& title);

}  // namespace kv
