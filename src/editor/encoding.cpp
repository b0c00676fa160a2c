// Alt+E: the document's encoding chosen from a list. A document without
// changes is the file's bytes read again in the chosen encoding; an edited
// one has its characters put in it (one change), so that the save writes
// them in it.
#include "document/document.h"
#include "editor/edit_state.h"
#include "editor/editor.h"
#include "platform/console/console.h"
#include "platform/files/file.h"
#include "platform/text/text.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv::edit {

namespace {

constexpr pc::Encoding kEncodings[] = {
    pc::Encoding::kCp866, pc::Encoding::kUtf8, pc::Encoding::kKoi8r,
    pc::Encoding::kCp1251};

// The file read again in e, the cursor kept on its line; false when it
// could not be (the loader told why), the document as it was.
bool ReadAgain(EditState& st, pc::Encoding e) {
  const std::optional<pc::Encoding> chosen = st.lines.ReadAs();
  st.lines.SetReadAs(e);
  st.sections.Dim(0);
  const int result = LoadVC(st.path, st.lines, st.sections);
  st.lines.SetReadAs(chosen);
  if (result != -1) return false;
  st.readStamp = pc::StampWhenRead(st.path);
  const int line = CurrentLine(st);
  st.LineCount = std::max(st.lines.UBound(), TextRows());
  st.lines.Resize(st.LineCount);
  st.HasSections = st.sections.UBound() > 1;
  ResetHistory(st);
  PaintTitleBar(st, st.title);
  PlaceOnLine(st, line);
  return true;
}

// Every line's characters in e, as one change; false after the notice
// when e lacks one of them (nothing changed) or the pool has no room.
bool PutInEncoding(EditState& st, pc::Encoding e) {
  const pc::Encoding from = st.lines.Encoding();
  std::vector<std::string> recoded(st.LineCount + 1);
  for (int i = 1; i <= st.LineCount; ++i) {
    if (!pc::EncodeChars(e, LineChars(st.lines, i), recoded[i])) {
      LineNotice(st, message::kCantRecode);
      return false;
    }
  }
  BeginChange(st, 1, st.LineCount);
  const bool done = WithRoom(st, [&] {
    std::vector<LineRef> refs;
    for (int i = 1; i <= st.LineCount; ++i) {
      const LineRef r = st.lines.Ref(i);
      refs.push_back(r.size == 0 && recoded[i].empty()
                         ? r
                         : st.lines.Store(recoded[i], r.end, r.kind));
    }
    for (int i = 1; i <= st.LineCount; ++i) st.lines.SetRef(i, refs[i - 1]);
  });
  if (!done) {
    TooLargeNotice(st);
    CancelChange(st);
    return false;
  }
  st.lines.SetEncoding(e);
  // Only UTF-8 has a byte-order mark.
  st.lines.SetLeadSize(e == pc::Encoding::kUtf8 ? st.lines.Lead().size() : 0);
  (void)from;
  EndChange(st, st.LineCount);
  MarkModified(st);
  PaintTitleBar(st, st.title);
  ShowModifiedMark(st);
  Redraw(st);
  return true;
}

}  // namespace

void ChooseEncoding(EditState& st) {
  TextArray entries(0, "");
  entries.Dim(4);
  int pick = 1;
  for (int k = 0; k < 4; ++k) {
    entries[k + 1] = std::string("  ") + pc::EncodingName(kEncodings[k]);
    if (kEncodings[k] == st.lines.Encoding()) pick = k + 1;
  }
  int rows = 4, key = 0;
  ListVC(" Encoding ", entries, 6 + (ScreenRows - 25) / 2, 20, rows, pick, key);
  if (key == ResizeCode) {
    // The window at the new size, and the list again over it.
    LayOut(st);
    return ChooseEncoding(st);
  }
  if (key != key::kEnter || pick < 1) return;
  const pc::Encoding e = kEncodings[pick - 1];
  if (e == st.lines.Encoding()) return;
  // The file's own bytes, read as e, when nothing was changed and the file
  // is still there to read.
  if (!st.Modified && pc::StampNow(st.path).size >= 0) {
    ReadAgain(st, e);
    return;
  }
  PutInEncoding(st, e);
}

}  // namespace kv::edit
