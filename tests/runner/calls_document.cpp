// Calls for loading and saving documents.
//   DocumentBackdrop          rows 2 to ScreenRows - 1 full of text, so that
//                             a screen put back shows
//   LoadVC "path"             into TextLines and SectionList (0..1, 0..0 as
//                             the shell gives them); reports the result, the
//                             line count and each section entry
//   SetLine N "text"          line N of TextLines becomes text (padded to
//                             80 columns), as an edit leaves it
//   SaveVC "path"             TextLines; reports the result
//   FailNextWrite             the next write to a file finds the disk full
#include <cerrno>
#include <string>
#include <vector>

#include "document/document.h"
#include "editor/editor.h"
#include "platform/console/video.h"
#include "platform/process/testhooks.h"
#include "runner.h"
#include "shared.h"
#include "shell/state.h"

namespace {

using Args = std::vector<std::string>;
using kvtest::Report;
using kvtest::Text;

kvtest::CallRegistrar backdrop("DocumentBackdrop", [](const Args&) {
  const std::string text = "; The quick brown fox jumps over the lazy dog. ";
  for (int r = 2; r < kv::ScreenRows; ++r)
    for (int c = 1; c <= 80; ++c)
      kv::pc::PutCell(
          r, c, static_cast<uint8_t>(text[(r * 3 + c) % text.size()]), 30);
});

kvtest::CallRegistrar load("LoadVC", [](const Args& a) {
  kv::TextLines.Clear();
  kv::SectionList.Dim(0);
  int result = kv::LoadVC(Text(a, 0), kv::TextLines, kv::SectionList);
  Report("LoadVC " + std::to_string(result) + ", lines " +
         std::to_string(kv::TextLines.UBound()) + ", sections " +
         std::to_string(kv::SectionList.UBound()));
  for (int i = 1; i <= kv::SectionList.UBound(); ++i)
    Report("[" + kv::SectionList[i] + "]");
});

kvtest::CallRegistrar setLine("SetLine", [](const Args& a) {
  const std::string text = Text(a, 1);
  const int i = std::stoi(a.at(0));
  kv::LineRef r = kv::TextLines.Ref(i);
  kv::TextLines.SetRef(i, kv::TextLines.Store(text, r.end, r.kind));
});

kvtest::CallRegistrar save("SaveVC", [](const Args& a) {
  Report("SaveVC " + std::to_string(kv::SaveVC(Text(a, 0), kv::TextLines)));
});

kvtest::CallRegistrar failWrite("FailNextWrite", [](const Args&) {
  kv::pc::FailWritesWith(ENOSPC);
});

kvtest::CallRegistrar failRead("FailNextReadForMemory", [](const Args&) {
  kv::pc::FailNextReadForMemory();
});

}  // namespace
