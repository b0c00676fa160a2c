// Calls for the message box and list box cases.
//   MessageVC "title" "text" "b1" "b2" "b3" code     reports the result
//   ListVC "title" rows index row col entry...       reports rows, index, key
//   ListVCNumbered "title" rows index row col count  entries "Entry 1" ...
//   WidgetBackdrop               a ruler pattern over the desktop rows
//   WidgetSnapshot               remembers the screen ...
//   WidgetCompare                ... and reports whether it is the same now
//   WidgetPending                reports the scripted keys not yet read
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/script_console.h"
#include "platform/console/video.h"
#include "platform/process/pool.h"
#include "runner.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace {

using Args = std::vector<std::string>;
using kvtest::Int;
using kvtest::Report;
using kvtest::Text;

std::vector<uint8_t> snapshot;
std::vector<char32_t> sideSnapshot;

void RunList(const Args& a, kv::TextArray& entries) {
  int rows = Int(a, 1), index = Int(a, 2), key = -1;
  kv::ListVC(Text(a, 0), entries, Int(a, 3), Int(a, 4), rows, index, key);
  Report("ListVC rows " + std::to_string(rows) + " index " +
         std::to_string(index) + " key " + std::to_string(key));
}

kvtest::CallRegistrar message("MessageVC", [](const Args& a) {
  int result = kv::MessageVC(Text(a, 0), Text(a, 1), Text(a, 2), Text(a, 3),
                             Text(a, 4), Int(a, 5));
  Report("MessageVC " + std::to_string(result));
});

kvtest::CallRegistrar list("ListVC", [](const Args& a) {
  kv::TextArray entries(80, "");
  entries.Dim(a.size() > 5 ? static_cast<int>(a.size()) - 5 : 0);
  for (size_t i = 5; i < a.size(); ++i)
    entries[static_cast<int>(i) - 4] = Text(a, i);
  RunList(a, entries);
});

kvtest::CallRegistrar numbered("ListVCNumbered", [](const Args& a) {
  kv::TextArray entries(80, "");
  entries.Dim(Int(a, 5));
  for (int k = 1; k <= entries.UBound(); ++k)
    entries[k] = "Entry " + std::to_string(k);
  RunList(a, entries);
});

// Rows 2 to the last but one: the row number in columns 1-2, the tens digit
// of the column in every tenth column (yellow), dots between; so that
// shadows and restored cells show in the pictures.
kvtest::CallRegistrar backdrop("WidgetBackdrop", [](const Args&) {
  for (int r = 2; r < kv::pc::VideoRows(); ++r) {
    for (int c = 1; c <= kv::pc::VideoColumns(); ++c) {
      uint8_t ch = 0xFA, attr = 16;
      if (c <= 2) {
        ch = static_cast<uint8_t>('0' + (c == 1 ? r / 10 : r % 10));
      } else if (c % 10 == 0) {
        ch = static_cast<uint8_t>('0' + c / 10 % 10);
        attr = 30;
      }
      kv::pc::PutCell(r, c, ch, attr);
    }
  }
});

kvtest::CallRegistrar snap("WidgetSnapshot", [](const Args&) {
  snapshot = kv::pc::VideoMemory();
  sideSnapshot = kv::pc::SideCharacters();
});

kvtest::CallRegistrar compare("WidgetCompare", [](const Args&) {
  const auto& now = kv::pc::VideoMemory();
  if (now.size() != snapshot.size()) {
    Report("screen size changed");
    return;
  }
  const size_t stride = 2 * static_cast<size_t>(kv::pc::VideoColumns());
  const auto& side = kv::pc::SideCharacters();
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i] != snapshot[i] || side[i / 2] != sideSnapshot[i / 2]) {
      Report("screen differs at row " + std::to_string(i / stride + 1) +
             " column " + std::to_string(i % stride / 2 + 1));
      return;
    }
  }
  Report("screen as before");
});

kvtest::CallRegistrar pending("WidgetPending", [](const Args&) {
  auto& console = static_cast<kv::pc::ScriptConsole&>(kv::pc::CurrentConsole());
  Report("pending keys " + std::to_string(console.Pending()));
});

}  // namespace
