// The help window: the editor's key summary in a framed pop-up (F1).
#include <algorithm>
#include <string>

#include "platform/cp866.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

namespace {

constexpr int kLines = 12;
constexpr int kLeft = 11;
constexpr int kIndent = 5;

// Headings end in '@', which is not shown.
const char* const kEditKeys[kLines] = {
    "            Клавиши навигации:@",
    "Переход в начало/конец строки   HOME/END",
    "Переход в начало текста         Ctrl+HOME",
    "Переход в конец текста          Ctrl+END",
    "          Клавиши редактирования:@",
    "Удаление строки в буфер         Ctrl+Y",
    // The second word starts with a Latin c, as it always has.
    "Вставка "
    "c"
    "троки из буфера        Shift+INS",
    "Комментарий \";\" вкл/выкл        INS",
    "               F-клавиши:@",
    "Перемещение по секциям          F2",
    "Поиск символьной строки         F7",
    "Выход из режима редактирования  F10",
};

int Len(const std::string& s) { return static_cast<int>(s.size()); }

void Put(int row, int col, const std::string& text, int attr) {
  Locate(row, col);
  PrintAttr(text, attr);
}

}  // namespace

void HelpVC(int) {
  std::string lines[kLines];
  for (int i = 0; i < kLines; ++i) lines[i] = pc::Cp866OfUtf8(kEditKeys[i]);
  // Wide enough for the title and author lines, but never wider than keeps
  // the window and its shadow inside the 80 columns.
  const int w = std::min(std::max({36, Len(TitleLine), Len(AuthorLine)}),
                         80 - kLeft - 11);
  const int t = (ScreenRows - 25) / 2 + 3;
  const int l = kLeft;
  std::string saved((kLines + 10) * (w + 11) * 2 + 4, ' ');
  SaveRect(t, l, t + kLines + 8, l + w + 11, saved);

  DrawBox(t, l, t + kLines + 7, l + w + 9, 48, 10);
  DrawBox(t + 1, l + 3, t + kLines + 6, l + w + 6, 48, 2);
  Put(t + 1, l + w / 2 + 2, " Help ", 48);
  const int textCol = l + w / 2 - Len(TitleLine) / 2 + 5;
  Put(t + 2, textCol, TitleLine, 48);
  const std::string separator = "\xC7" + std::string(w + 2, '\xC4') + "\xB6";
  Put(t + 3, l + 3, separator, 48);
  for (int i = 0; i < kLines; ++i) {
    const std::string& line = lines[i];
    if (line.find('@') != std::string::npos)
      Put(t + 4 + i, textCol - 5 + kIndent, line.substr(0, line.size() - 1),
          62);
    else
      Put(t + 4 + i, textCol - 5 + kIndent, line, 48);
  }
  Put(t + kLines + 4, l + 3, separator, 48);
  Put(t + kLines + 5, l + w / 2 + 2, "[ Ok ]", 7);

  int code = 0, ch = 0;
  do {
    KeyVC(code, ch);
  } while (code != 68 && code != 13 && code != 27);
  RestoreRect(t, l, saved);
}

}  // namespace kv
