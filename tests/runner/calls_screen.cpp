// Calls for the screen library and the frame, so that any case can draw a
// background before the routine it shows.
//   FrameVC "title"                       the frame over ScreenRows rows
//   SetRows n                             n rows of the screen's width
//   RowsVC                                reports the height found
//   Locate r c                            places the cursor
//   PrintAttr "text" attr                 text at the cursor
//   PrintTwoColour "text" attr1 attr2     with \xff written as <255>
//   PaintRect r1 c1 r2 c2 attr
//   DrawBox r1 c1 r2 c2 attr style
//   ScrollRect r1 c1 r2 c2 attr op
//   KeyVC                                 reports the code and character
#include <string>
#include <vector>

#include "platform/video.h"
#include "runner.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"

namespace {

using Args = std::vector<std::string>;
using kvtest::Int;
using kvtest::Report;
using kvtest::Text;
using kvtest::WithByte255;

kvtest::CallRegistrar frame("FrameVC",
                            [](const Args& a) { kv::FrameVC(Text(a, 0)); });

kvtest::CallRegistrar setRows("SetRows", [](const Args& a) {
  kv::pc::SetScreenSize(Int(a, 0), kv::ScreenColumns);
  kv::ScreenRows = Int(a, 0);
});

kvtest::CallRegistrar rows("RowsVC", [](const Args&) {
  Report("RowsVC " + std::to_string(kv::RowsVC()));
});

kvtest::CallRegistrar locate("Locate", [](const Args& a) {
  kv::Locate(Int(a, 0), Int(a, 1));
});

kvtest::CallRegistrar print("PrintAttr", [](const Args& a) {
  kv::PrintAttr(Text(a, 0), Int(a, 1));
});

kvtest::CallRegistrar printTwo("PrintTwoColour", [](const Args& a) {
  kv::PrintTwoColour(WithByte255(Text(a, 0)), Int(a, 1), Int(a, 2));
});

kvtest::CallRegistrar paint("PaintRect", [](const Args& a) {
  kv::PaintRect(Int(a, 0), Int(a, 1), Int(a, 2), Int(a, 3), Int(a, 4));
});

kvtest::CallRegistrar box("DrawBox", [](const Args& a) {
  kv::DrawBox(Int(a, 0), Int(a, 1), Int(a, 2), Int(a, 3), Int(a, 4), Int(a, 5));
});

kvtest::CallRegistrar scroll("ScrollRect", [](const Args& a) {
  kv::ScrollRect(Int(a, 0), Int(a, 1), Int(a, 2), Int(a, 3), Int(a, 4),
                 Int(a, 5));
});

kvtest::CallRegistrar key("KeyVC", [](const Args&) {
  int code = -1, ch = -1;
  kv::KeyVC(code, ch);
  Report("KeyVC " + std::to_string(code) + " " + std::to_string(ch));
});

}  // namespace
