// The help window: a key summary in a framed pop-up (F1): variant 1 the
// editor's keys, variant 2 the keys of a pick list (the file menu, the
// section list).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/process/settings.h"
#include "platform/text/cp866.h"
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

// Every key of the editor, for the pages after the first (PgDn or F1
// again), in English or, in a Russian locale, in Russian.
const std::vector<const char*> kAllKeysEnglish = {
    "            Moving around:@",
    "Start/end of the line   Home/End",
    "Start/end of the text   Ctrl+Home/End",
    "Page up/down            PgUp/PgDn",
    "Previous/next section   Ctrl+PgUp/PgDn",
    "The section list        F2",
    "Go to line[:column]     Alt+L",
    "Search                  F7, Ctrl+F",
    "Search again            Shift+F7",
    "Search and replace      F4",
    "               Editing:@",
    "Delete a character      Del, Backspace",
    "Join the next line      Del past the end",
    "Split or open a line    Enter",
    "The line as it was      Alt+Backspace",
    "Undo, redo              Ctrl+Z, Ctrl+R",
    "Cut the line            Ctrl+Y",
    "Put the cut lines back  Shift+Ins, Ctrl+U",
    "';' mark on/off         Ins",
    "A tab                   Tab",
    "A control character     Ctrl+V, the key",
    "           Blocks of lines:@",
    "Mark lines, end marking F3, Shift+Up/Down",
    "Copy, move them here    F5, F6",
    "Delete them (cut)       F8, Ctrl+Y",
    "';' mark on each        Ins",
    "Drop the mark           Esc",
    "           The file and more:@",
    "Save                    Ctrl+S, Ctrl+O",
    "The encoding            Alt+E",
    "Every command           F9",
    "Paint the screen again  Ctrl+L",
    "Leave (asks to save)    F10, Esc, Ctrl+X",
};

const std::vector<const char*> kAllKeysRussian = {
    "          Перемещение:@",
    "Начало/конец строки     Home/End",
    "Начало/конец текста     Ctrl+Home/End",
    "Страница вверх/вниз     PgUp/PgDn",
    "Пред./след. секция      Ctrl+PgUp/PgDn",
    "Список секций           F2",
    "На строку[:колонку]     Alt+L",
    "Поиск                   F7, Ctrl+F",
    "Искать дальше           Shift+F7",
    "Поиск с заменой         F4",
    "          Редактирование:@",
    "Удалить символ          Del, Backspace",
    "Слить со следующей      Del после конца",
    "Разбить/открыть строку  Enter",
    "Строку как была         Alt+Backspace",
    "Отменить, вернуть       Ctrl+Z, Ctrl+R",
    "Вырезать строку         Ctrl+Y",
    "Вставить вырезанное     Shift+Ins, Ctrl+U",
    "Знак ';' вкл/выкл       Ins",
    "Табуляция               Tab",
    "Управляющий символ      Ctrl+V, клавиша",
    "          Блоки строк:@",
    "Отметить, закончить     F3, Shift+Up/Down",
    "Копировать, перенести   F5, F6",
    "Удалить (в буфер)       F8, Ctrl+Y",
    "Знак ';' на каждой      Ins",
    "Снять отметку           Esc",
    "          Файл и прочее:@",
    "Записать                Ctrl+S, Ctrl+O",
    "Кодировка               Alt+E",
    "Все команды             F9",
    "Перерисовать экран      Ctrl+L",
    "Выход (с вопросом)      F10, Esc, Ctrl+X",
};

int Len(const std::string& s) { return static_cast<int>(s.size()); }

void Put(int row, int col, const std::string& text, int attr) {
  Locate(row, col);
  PrintAttr(text, attr);
}

// One page of the window: its lines (code page 866) in the box; the screen
// under it is given back by the caller.
std::string DrawPage(const std::vector<std::string>& lines, int& top,
                     int& left) {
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
  top = t;
  left = l;
  return saved;
}

// Pages of the list, each as many lines as the window takes on the screen
// (it begins 3 rows below the pop-ups' offset and has 8 rows besides its
// lines), a heading never last on its page.
std::vector<std::vector<std::string>> Pages(
    const std::vector<const char*>& lines) {
  const int most = std::max(ScreenRows - 11 - (ScreenRows - 25) / 2, 6);
  std::vector<std::vector<std::string>> pages(1);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = pc::Cp866OfUtf8(lines[i]);
    const bool heading = line.find('@') != std::string::npos;
    if (static_cast<int>(pages.back().size()) >= most - (heading ? 1 : 0))
      pages.emplace_back();
    pages.back().push_back(line);
  }
  return pages;
}

}  // namespace

void HelpVC(int variant) {
  const KeepScreenSize open;
  std::vector<std::vector<std::string>> pages(1);
  for (const char* line : variant == 2 ? kListKeys : kEditKeys)
    pages[0].push_back(pc::Cp866OfUtf8(line));
  // The editor's help goes on with every key it has.
  if (variant != 2)
    for (auto& page :
         Pages(pc::RussianLocale() ? kAllKeysRussian : kAllKeysEnglish))
      pages.push_back(std::move(page));
  size_t shown = 0;
  int top = 0, left = 0;
  std::string saved = DrawPage(pages[shown], top, left);
  int code = 0, ch = 0;
  for (;;) {
    KeyVC(code, ch);
    if (code == key::kF10 || code == key::kEnter || code == key::kEsc) break;
    size_t next = shown;
    if ((code == key::kPgDn || code == key::kF1) && shown + 1 < pages.size())
      next = shown + 1;
    if (code == key::kPgUp && shown > 0) next = shown - 1;
    if (next == shown) continue;
    RestoreRect(top, left, saved);
    shown = next;
    saved = DrawPage(pages[shown], top, left);
  }
  RestoreRect(top, left, saved);
}

}  // namespace kv
