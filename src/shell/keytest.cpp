#include "shell/keytest.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/console/keynames.h"
#include "platform/console/video.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"

namespace kv {

namespace {

constexpr int kFirstRow = 3;

void Bar(int row, const std::string& text, int attr) {
  Locate(row, 1);
  PrintAttr((text + std::string(ScreenColumns, ' ')).substr(0, ScreenColumns),
            attr);
}

// The screen at its size now: the bars, and the newest entries of the log
// that fit above the bottom bar.
void Draw(std::vector<std::string>& log, const std::string& bottom) {
  const int lastRow = ScreenRows - 2;
  while (log.size() > static_cast<size_t>(lastRow - kFirstRow + 1))
    log.erase(log.begin());
  Bar(1, " kvedit --keys: the key code and character code of every key",
      attr::kPanel);
  for (int r = kFirstRow; r <= lastRow; ++r) {
    size_t i = static_cast<size_t>(r - kFirstRow);
    Bar(r, i < log.size() ? log[i] : "", attr::kGrey);
  }
  Bar(ScreenRows, bottom, attr::kPanel);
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
  ScreenRows = RowsVC();
  ScreenColumns = ColumnsVC();
  pc::SetScreenSize(ScreenRows, ScreenColumns);
  pc::ShowCursor(false);
  pc::ClearScreen(attr::kGrey);
  std::vector<std::string> log;
  std::string bottom = " Press F10 twice to end";
  Draw(log, bottom);
  int lastCode = -1;
  for (int number = 1;;) {
    int code = 0, ch = 0;
    KeyVC(code, ch);
    if (code == ResizeCode) {  // no key: the screen at its new size
      pc::ClearScreen(attr::kGrey);
      Draw(log, bottom);
      continue;
    }
    if (code == key::kF10 && lastCode == key::kF10) break;
    lastCode = code;
    // The newest at the bottom; the oldest leave at the top.
    log.push_back(Entry(number++, code, ch));
    bottom = code == key::kF10 ? " Press F10 again to end"
                               : " Press F10 twice to end";
    Draw(log, bottom);
  }
  pc::ClearScreen(attr::kGrey);
  return 0;
}

}  // namespace kv
