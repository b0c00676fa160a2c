// The "Search for the string" dialog around a 64-character input field.
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

void PromptVC(const std::string& title, const std::string& label,
              std::u32string& text, int& key, bool offered) {
  const int m = (ScreenRows - 25) / 2;
  std::string saved(1068, ' ');
  SaveRect(m + 6, 4, m + 12, 79, saved);
  DrawBox(m + 6, 4, m + 11, 77, attr::kNotice, 10);
  DrawBox(m + 7, 7, m + 10, 74, attr::kNotice, 2);
  Locate(m + 7, 41 - static_cast<int>(title.size()) / 2);
  PrintAttr(title, attr::kNotice);
  Locate(m + 8, 9);
  PrintAttr(label, attr::kNotice);
  Locate(m + 9, 9);
  PrintAttr(std::string(64, ' '), attr::kPanel);
  // Keys that end the field but not the prompt go straight back into it.
  do {
    InputVC(m + 9, 9, 64, text, key, CursorColumn, offered);
    offered = false;
  } while (key != key::kF10 && key != key::kEnter && key != key::kEsc);
  RestoreRect(m + 6, 4, saved);
}

void SearchPromptVC(const std::string& title, std::u32string& text,
                    int& key) {
  // The last search is offered: typing replaces it, an arrow keeps it.
  PromptVC(title, "Search for the string", text, key, !text.empty());
}

}  // namespace kv
