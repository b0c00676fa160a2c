// The "Search for the string" dialog around a 64-character input field.
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

namespace {

// The prompt's double frame and inner frame, extra rows taller than the
// one-field prompt, with its title; the screen under it (and its shadow).
std::string OpenPromptBox(int m, int x, int extra, const std::string& title) {
  std::string saved(4 + 2 * 76 * (7 + extra), ' ');
  SaveRect(m + 6, 4 + x, m + 12 + extra, 79 + x, saved);
  DrawBox(m + 6, 4 + x, m + 11 + extra, 77 + x, attr::kNotice, 10);
  DrawBox(m + 7, 7 + x, m + 10 + extra, 74 + x, attr::kNotice, 2);
  Locate(m + 7, 41 + x - static_cast<int>(title.size()) / 2);
  PrintAttr(title, attr::kNotice);
  return saved;
}

}  // namespace

void PromptVC(const std::string& title, const std::string& label,
              std::u32string& text, int& key, bool offered) {
  const KeepScreenSize open;
  const int m = (ScreenRows - 25) / 2;
  const int x = PopupColumnOffset();
  const std::string saved = OpenPromptBox(m, x, 0, title);
  Locate(m + 8, 9 + x);
  PrintAttr(label, attr::kNotice);
  Locate(m + 9, 9 + x);
  PrintAttr(std::string(64, ' '), attr::kPanel);
  // Keys that end the field but not the prompt go straight back into it.
  do {
    InputVC(m + 9, 9 + x, 64, text, key, CursorColumn, offered);
    offered = false;
  } while (key != key::kF10 && key != key::kEnter && key != key::kEsc);
  RestoreRect(m + 6, 4 + x, saved);
}

void ReplacePromptVC(const std::string& title, std::u32string& text,
                     std::u32string& replacement, int& key) {
  const KeepScreenSize open;
  const int m = (ScreenRows - 25) / 2;
  const int x = PopupColumnOffset();
  const std::string saved = OpenPromptBox(m, x, 2, title);
  Locate(m + 8, 9 + x);
  PrintAttr("Search for the string", attr::kNotice);
  Locate(m + 10, 9 + x);
  PrintAttr("Replace it with", attr::kNotice);
  for (int row : {m + 9, m + 11}) {
    Locate(row, 9 + x);
    PrintAttr(std::string(64, ' '), attr::kPanel);
    // Both fields show what they hold before either is edited.
  }
  Locate(m + 9, 9 + x);
  PrintText(text.substr(0, 64), attr::kPanel);
  Locate(m + 11, 9 + x);
  PrintText(replacement.substr(0, 64), attr::kPanel);
  // Enter in the first field goes on to the second, Enter there answers;
  // Up and Down go from one to the other; both offer what they held.
  bool offered[2] = {!text.empty(), !replacement.empty()};
  int field = 0;
  for (;;) {
    std::u32string& t = field == 0 ? text : replacement;
    CursorColumn = static_cast<int>(std::min<size_t>(t.size(), 63)) + 1;
    InputVC(field == 0 ? m + 9 : m + 11, 9 + x, 64, t, key, CursorColumn,
            offered[field]);
    offered[field] = false;
    if (key == key::kEsc || key == key::kF10) break;
    if (key == key::kEnter && field == 1) break;
    if (key == key::kEnter || key == key::kUp || key == key::kDown)
      field = 1 - field;
  }
  RestoreRect(m + 6, 4 + x, saved);
}

void SearchPromptVC(const std::string& title, std::u32string& text, int& key) {
  // The last search is offered: typing replaces it, an arrow keeps it.
  PromptVC(title, "Search for the string", text, key, !text.empty());
}

}  // namespace kv
