#include "shell/keytest.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/keynames.h"
#include "platform/video.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"

namespace kv {

namespace {

constexpr int kFirstRow = 3;
constexpr int kLastRow = 23;

void Bar(int row, const std::string& text, int attr) {
  Locate(row, 1);
  PrintAttr((text + std::string(80, ' ')).substr(0, 80), attr);
}

// The key name of a KeyCode pair, as the key scripts write it.
std::string NameOf(int code, int ch) {
  pc::RawKey key{0, code, false};
  if (code == 0) {
    key = pc::RawKey{ch, 0, false};
  } else if (code == ShiftInsCode) {
    key = pc::RawKey{0, pc::scan::kIns, true};
  } else if (code == ShiftUpCode || code == ShiftDownCode) {
    key = pc::RawKey{0, code - 1000, true};
  } else if (IsKeyCharacter(code)) {
    key = pc::RawKey{code, 0, false};
  }
  std::string name = pc::NameOfKey(key);
  return name.empty() ? "" : "<" + name + ">";
}

std::string Entry(int number, int code, int ch) {
  char text[64];
  std::snprintf(text, sizeof text, "%5d  code %4d  ch %3d  ", number, code, ch);
  std::string line = text + NameOf(code, ch);
  // The character itself, as the screen shows its byte.
  if (code == 0 && ch > 0) line += std::string(" '") + char(ch) + "'";
  return line;
}

}  // namespace

int KeyTestVC() {
  ScreenRows = 25;
  pc::SetScreenSize(ScreenRows);
  pc::ShowCursor(false);
  pc::ClearScreen(attr::kGrey);
  Bar(1, " kvedit --keys: the key code and character code of every key",
      attr::kPanel);
  Bar(25, " Press F10 twice to end", attr::kPanel);
  std::vector<std::string> log;
  int lastCode = -1;
  for (int number = 1;; ++number) {
    int code = 0, ch = 0;
    KeyVC(code, ch);
    if (code == key::kF10 && lastCode == key::kF10) break;
    lastCode = code;
    log.push_back(Entry(number, code, ch));
    // The newest at the bottom; the oldest leave at the top.
    if (log.size() > static_cast<size_t>(kLastRow - kFirstRow + 1))
      log.erase(log.begin());
    for (int r = kFirstRow; r <= kLastRow; ++r) {
      size_t i = static_cast<size_t>(r - kFirstRow);
      Bar(r, i < log.size() ? log[i] : "", attr::kGrey);
    }
    Bar(25,
        code == key::kF10 ? " Press F10 again to end"
                          : " Press F10 twice to end",
        attr::kPanel);
  }
  pc::ClearScreen(attr::kGrey);
  return 0;
}

}  // namespace kv
