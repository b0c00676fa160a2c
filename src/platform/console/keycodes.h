// The codes a PC keyboard reports: the character of a key and the extended
// (scan) code of a key, as the platform's decoders produce them.
#pragma once

namespace kv::pc {

// Characters reported with a key (the ascii half of a key).
namespace ascii {
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kCtrlR = 18;
constexpr int kCtrlU = 21;
constexpr int kCtrlV = 22;
constexpr int kCtrlY = 25;
constexpr int kCtrlZ = 26;
constexpr int kEsc = 27;
constexpr int kDelete = 127;  // what many terminals send for Backspace
}  // namespace ascii

// Extended codes (the scan half of a key).
namespace scan {
constexpr int kEsc = 1;
constexpr int kCtrlAt = 3;
constexpr int kBackspace = 14;  // alone (ascii 0): Alt+Backspace
constexpr int kTab = 15;        // alone (ascii 0): Shift+Tab
constexpr int kAltE = 18;       // the E key alone (ascii 0): Alt+E
constexpr int kCtrlY = 21;
constexpr int kCtrlU = 22;
constexpr int kEnter = 28;  // alone (ascii 0): Alt+Enter
constexpr int kAltL = 38;   // the L key alone (ascii 0): Alt+L
constexpr int kSpace = 57;
constexpr int kF1 = 59;
constexpr int kF2 = 60;
constexpr int kF3 = 61;
constexpr int kF4 = 62;
constexpr int kF5 = 63;
constexpr int kF6 = 64;
constexpr int kF7 = 65;
constexpr int kF8 = 66;
constexpr int kF9 = 67;
constexpr int kF10 = 68;
constexpr int kHome = 71;
constexpr int kUp = 72;
constexpr int kPgUp = 73;
constexpr int kLeft = 75;
constexpr int kRight = 77;
constexpr int kEnd = 79;
constexpr int kDown = 80;
constexpr int kPgDn = 81;
constexpr int kIns = 82;
constexpr int kDel = 83;
// F1..F10 with Shift, Ctrl and Alt run on from these.
constexpr int kShiftF1 = 84;
constexpr int kCtrlF1 = 94;
constexpr int kAltF1 = 104;
constexpr int kCtrlLeft = 115;
constexpr int kCtrlRight = 116;
constexpr int kCtrlEnd = 117;
constexpr int kCtrlPgDn = 118;
constexpr int kCtrlHome = 119;
constexpr int kAlt1 = 120;  // Alt+1..Alt+9 run on from here
constexpr int kAlt0 = 129;
constexpr int kAltMinus = 130;
constexpr int kAltEquals = 131;
constexpr int kCtrlPgUp = 132;
// F11 and F12: plain, Shift, Ctrl and Alt, F12 one past F11 each.
constexpr int kF11 = 133;
constexpr int kF12 = 134;
constexpr int kShiftF11 = 135;
constexpr int kCtrlF11 = 137;
constexpr int kAltF11 = 139;
constexpr int kCtrlUp = 141;
constexpr int kCtrlDown = 145;
constexpr int kCtrlIns = 146;
constexpr int kCtrlDel = 147;
constexpr int kAltHome = 151;
constexpr int kAltUp = 152;
constexpr int kAltPgUp = 153;
constexpr int kAltLeft = 155;
constexpr int kAltRight = 157;
constexpr int kAltEnd = 159;
constexpr int kAltDown = 160;
constexpr int kAltPgDn = 161;
constexpr int kAltIns = 162;
constexpr int kAltDel = 163;
constexpr int kAltTab = 165;
// No PC key: the terminal's marks around a paste, so that the program can
// take the pasted keys as one change.
constexpr int kPasteBegin = 240;
constexpr int kPasteEnd = 241;
}  // namespace scan

}  // namespace kv::pc
