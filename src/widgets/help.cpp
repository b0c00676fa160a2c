// The help window: a key summary in a framed pop-up (F1): variant 1 the
// editor's keys, variant 2 the keys of a pick list (the file menu, the
// section list).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

namespace {

constexpr int kLeftColumn = 11;
constexpr int kIndent = 5;

// Headings end in '@', which is not shown.
const std::vector<const char*> kEditKeys = {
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

const std::vector<const char*> kListKeys = {
    "              Клавиши списка:@",
    "Переход по строкам              UP/DOWN",
    "Переход по страницам            PGUP/PGDN",
    "Переход в начало/конец списка   HOME/END",
    "Поиск символьной строки         F7",
    "Выбор строки                    ENTER",
    "Выход                           ESC/F10",
};

int Len(const std::string& s) { return static_cast<int>(s.size()); }

void Put(int row, int col, const std::string& text, int attr) {
  Locate(row, col);
  PrintAttr(text, attr);
}

}  // namespace

void HelpVC(int variant) {
  const KeepScreenSize open;
  std::vector<std::string> lines;
  for (const char* line : variant == 2 ? kListKeys : kEditKeys)
    lines.push_back(pc::Cp866OfUtf8(line));
  const int n = static_cast<int>(lines.size());
  const int l = kLeftColumn + PopupColumnOffset();
  // Wide enough for the title and author lines, but never wider than keeps
  // the window and its shadow on the screen.
  const int w = std::min(std::max({36, Len(TitleLine), Len(AuthorLine)}),
                         ScreenColumns - l - 11);
  const int t = (ScreenRows - 25) / 2 + 3;
  std::string saved((n + 10) * (w + 11) * 2 + 4, ' ');
  SaveRect(t, l, t + n + 8, l + w + 11, saved);

  DrawBox(t, l, t + n + 7, l + w + 9, attr::kPanel, 10);
  DrawBox(t + 1, l + 3, t + n + 6, l + w + 6, attr::kPanel, 2);
  Put(t + 1, l + w / 2 + 2, " Help ", attr::kPanel);
  const int textCol = l + w / 2 - Len(TitleLine) / 2 + 5;
  Put(t + 2, textCol, TitleLine, attr::kPanel);
  const std::string separator = "\xC7" + std::string(w + 2, '\xC4') + "\xB6";
  Put(t + 3, l + 3, separator, attr::kPanel);
  for (int i = 0; i < n; ++i) {
    const std::string& line = lines[i];
    if (line.find('@') != std::string::npos)
      Put(t + 4 + i, textCol - 5 + kIndent, line.substr(0, line.size() - 1),
          attr::kHelpHeading);
    else
      Put(t + 4 + i, textCol - 5 + kIndent, line, attr::kPanel);
  }
  Put(t + n + 4, l + 3, separator, attr::kPanel);
  Put(t + n + 5, l + w / 2 + 2, "[ Ok ]", attr::kGrey);

  int code = 0, ch = 0;
  do {
    KeyVC(code, ch);
  } while (code != key::kF10 && code != key::kEnter && code != key::kEsc);
  RestoreRect(t, l, saved);
}

}  // namespace kv
