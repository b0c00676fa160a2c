// Calls for the input field, line painter, search prompt and help window.
//   InputVC row col width "text" cursorColumn   reports text, key, column
//   SearchPromptVC "title" "text" [cursorColumn] the text as SearchText;
//                                                reports it, the key, column
//   DrawLineVC row col "text"                    <255> stands for byte 255
//   HelpVC variant
// Texts are UTF-8 in the call file and code page 866 on the screen.
#include <string>
#include <vector>

#include "editor/edit_state.h"
#include "platform/text/cp866.h"
#include "platform/text/text.h"
#include "runner.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace {

using Args = std::vector<std::string>;
using kvtest::Int;
using kvtest::Report;
using kvtest::Text;
using kvtest::WithByte255;

void ReportField(const std::string& name, const std::u32string& text, int key) {
  Report(name + " text \"" + kv::pc::Utf8OfText(kv::pc::Cp866Text(text)) +
         "\" key " + std::to_string(key) + " CursorColumn " +
         std::to_string(kv::CursorColumn));
}

kvtest::CallRegistrar input("InputVC", [](const Args& a) {
  std::u32string text = kv::pc::CharsOf866(WithByte255(Text(a, 3)));
  int key = -1;
  // A negative column asks for the editor's line, watched as the editor
  // watches it.
  kv::CursorColumn = Int(a, 4);
  if (kv::CursorColumn >= 0) {
    kv::InputVC(Int(a, 0), Int(a, 1), Int(a, 2), text, key, kv::CursorColumn);
  } else {
    kv::CursorColumn = -kv::CursorColumn;
    kv::LineField line{0, kv::edit::ShowFieldState};
    kv::InputVC(Int(a, 0), Int(a, 1), Int(a, 2), text, key, kv::CursorColumn,
                line);
  }
  ReportField("InputVC", text, key);
});

kvtest::CallRegistrar prompt("SearchPromptVC", [](const Args& a) {
  kv::SearchText = kv::pc::CharsOf866(Text(a, 1));
  kv::CursorColumn = a.size() > 2 ? Int(a, 2) : 1;
  int key = -1;
  kv::SearchPromptVC(Text(a, 0), kv::SearchText, key);
  ReportField("SearchPromptVC", kv::SearchText, key);
});

kvtest::CallRegistrar drawLine("DrawLineVC", [](const Args& a) {
  kv::DrawLineVC(Int(a, 0), Int(a, 1), WithByte255(Text(a, 2)));
});

kvtest::CallRegistrar help("HelpVC", [](const Args& a) {
  kv::HelpVC(Int(a, 0));
  Report("HelpVC closed");
});

}  // namespace
