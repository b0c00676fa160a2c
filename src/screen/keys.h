// The key reader, the environment probes and the application frame.
#pragma once

#include <string>

namespace kv {

// Key code reported for Shift+Ins.
constexpr int ShiftInsCode = 1082;

// True for the characters reported as key codes rather than typed text:
// Backspace 8, Tab 9, Enter 13, Ctrl+U 21, Ctrl+Y 25, Esc 27.
bool IsKeyCharacter(int ch);

// Waits for one key: code 0 and the character, or the key code and 0.
void KeyVC(int& code, int& ch);
// 50, 43 or 25 from the screen's height.
int RowsVC();
// The executable's directory ending in "/", or empty.
std::string HomeDirVC();
// The part of path after its last "/".
std::string FileNameVC(const std::string& path);
// The title bar, the desktop and the function-key bar.
void FrameVC(const std::string& title);

}  // namespace kv
