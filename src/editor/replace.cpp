// F4: search and replace, from the cursor to the end and once from the top
// back to the cursor; each match shown and asked about (replace, all the
// rest, skip, stop), the same case-insensitive matching as F7, the
// replacement written as typed. The whole of it is one change for undo.
#include <algorithm>

#include "document/document.h"
#include "editor/edit_state.h"
#include "platform/console/attributes.h"
#include "platform/console/console.h"
#include "platform/text/text.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv::edit {

namespace {

// The match at character `at` of line i (n characters) in view, marked,
// the cursor on its first character.
void ShowMatch(EditState& st, int i, size_t at, size_t n) {
  const std::u32string chars = LineChars(st.lines, i);
  CursorColumn = pc::ColumnOfChar(chars, at) + 1;
  if (i >= st.TopLine && i <= st.BottomLine) {
    st.CursorRow = i - st.TopLine + 1;
    ShowCursorColumn(st);
    Redraw(st);
  } else {
    PlaceOnLine(st, i);
  }
  const int row = st.CursorRow + 1;
  const int from = pc::ColumnOfChar(chars, at) - st.Left + 1;
  const int to =
      std::min(pc::ColumnOfChar(chars, at + n) - st.Left, TextColumns());
  if (to >= from) PaintRect(row, std::max(from, 1), row, to, attr::kMarked);
  pc::PlaceCursor(row, std::max(from, 1));
  pc::ShowCursor(true);
}

}  // namespace

void ReplaceInDocument(EditState& st) {
  const int kept = CursorColumn;
  int key = 0;
  ReplacePromptVC(" Replace ", SearchText, ReplaceText, key);
  CursorColumn = kept;
  if (key != key::kEnter || SearchText.empty()) return;
  const pc::Encoding e = st.lines.Encoding();
  std::string replacement;
  // Refused before anything changes.
  if (!pc::EncodeChars(e, ReplaceText, replacement))
    return LineNotice(st, message::kCantReplace);
  const size_t n = SearchText.size();
  const int startLine = CurrentLine(st);
  const std::u32string startChars = LineChars(st.lines, startLine);
  size_t stopAt = pc::CharAtColumn(startChars, std::max(CursorColumn, 1) - 1);
  int line = startLine;
  size_t from = stopAt;  // the search goes on from this character of line
  bool wrapped = false, all = false, any = false;
  long count = 0;
  BeginGroup(st);
  for (;;) {
    int hit = 0;
    const int last = wrapped ? startLine : st.LineCount;
    int found = FindInLines(st.lines, line, last, SearchText, hit,
                            static_cast<int>(from) + 1);
    // Back at the cursor after the wrap: every match has been seen.
    if (found && wrapped && found == startLine &&
        static_cast<size_t>(hit - 1) >= stopAt)
      found = 0;
    if (!found) {
      if (wrapped) break;
      wrapped = true;
      line = 1;
      from = 0;
      continue;
    }
    any = true;
    const size_t at = static_cast<size_t>(hit - 1);
    int answer = 1;
    if (!all) {
      ShowMatch(st, found, at, n);
      // The question away from the match.
      answer = ReplaceQuestionVC(
          st.CursorRow + 1 > ScreenRows / 2 ? 3 : ScreenRows - 7);
      pc::ShowCursor(false);
      if (answer == 2) all = true;
    }
    if (answer == 4) break;
    line = found;
    if (answer == 3) {
      from = at + n;
      continue;
    }
    const std::string_view content = st.lines.Content(found);
    const size_t b1 = pc::ByteOffsetOf(e, content, at);
    const size_t b2 = pc::ByteOffsetOf(e, content, at + n);
    std::string bytes(content.substr(0, b1));
    bytes += replacement;
    bytes += content.substr(b2);
    BeginChange(st, found, 1);
    if (!SetContent(st, found, bytes)) {
      CancelChange(st);
      break;
    }
    EndChange(st, 1);
    ++count;
    // The search goes on after the inserted text; the place the wrap stops
    // at moves with what changed before it.
    if (found == startLine && at < stopAt)
      stopAt = stopAt + ReplaceText.size() - std::min(n, stopAt - at);
    from = at + ReplaceText.size();
  }
  EndGroup(st);
  if (count > 0) MarkModified(st);
  ShowCursorColumn(st);
  Redraw(st);
  if (!any) return NotFoundNotice(st);
  ShowBarNotice(st, " " + std::to_string(count) +
                        (count == 1 ? " replacement" : " replacements"));
}

}  // namespace kv::edit
