// Calls for the screen library and the frame, so that any case can draw a
// background before the routine it shows.
//   FrameVC "title"                       the frame over ScreenRows rows
//   SetRows n                             n rows of the screen's width
//   RowsVC                                reports the height found
//   Locate r c                            places the cursor
//   PrintAttr "text" attr                 text at the cursor
//   PrintText "text" attr                 characters at the cursor, those
//                                         code page 866 lacks as themselves
//   PrintTwoColour "text" attr1 attr2     with \xff written as <255>
//   PaintRect r1 c1 r2 c2 attr
//   DrawBox r1 c1 r2 c2 attr style
//   ScrollRect r1 c1 r2 c2 attr op
//   SaveRect r1 c1 r2 c2                  into the case's one save buffer,
//                                         sized for the cells
//   RestoreRect r c                       from it
//   KeyVC                                 reports the code and character
#include <string>
#include <vector>

#include "platform/console/video.h"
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

kvtest::CallRegistrar printText("PrintText", [](const Args& a) {
  const std::string utf8 = a.size() > 0 ? a[0] : "";
  std::u32string text;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char b = utf8[i];
    const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t cp = extra ? b & (0x3F >> extra) : b;
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
      cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    text += cp;
    i += 1 + extra;
  }
  kv::PrintText(text, Int(a, 1));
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

std::string saved;

kvtest::CallRegistrar save("SaveRect", [](const Args& a) {
  saved.assign(
      2 + 2 * (Int(a, 2) - Int(a, 0) + 1) * (Int(a, 3) - Int(a, 1) + 1), ' ');
  kv::SaveRect(Int(a, 0), Int(a, 1), Int(a, 2), Int(a, 3), saved);
});

kvtest::CallRegistrar restore("RestoreRect", [](const Args& a) {
  kv::RestoreRect(Int(a, 0), Int(a, 1), saved);
});

kvtest::CallRegistrar key("KeyVC", [](const Args&) {
  int code = -1, ch = -1;
  kv::KeyVC(code, ch);
  Report("KeyVC " + std::to_string(code) + " " + std::to_string(ch));
});

}  // namespace
