// Going to places: a line (and column) asked for with Alt+L or given on the
// command line, the previous and next section header (Ctrl+PgUp and
// Ctrl+PgDn), and the next match of the last search (Shift+F7).
#include <algorithm>
#include <string>

#include "document/document.h"
#include "editor/edit_state.h"
#include "platform/console/console.h"
#include "platform/text/text.h"
#include "screen/keys.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv::edit {

namespace {

// "N" or "N:C" with N and C numbers from 1 on; false for anything else.
bool ParsePlace(const std::u32string& text, long& line, long& column) {
  line = 0;
  column = 0;
  bool inColumn = false;
  bool digits = false;
  for (char32_t c : text) {
    if (c == ':' && !inColumn && digits) {
      inColumn = true;
      digits = false;
      continue;
    }
    if (c < '0' || c > '9') return false;
    long& n = inColumn ? column : line;
    if (n > 100000000) return false;
    n = n * 10 + (c - '0');
    digits = true;
  }
  return digits && line >= 1 && (!inColumn || column >= 1);
}

}  // namespace

void GoToPlace(EditState& st, long line, long column) {
  if (column >= 1) CursorColumn = static_cast<int>(std::min(column, 1L << 30));
  PlaceOnLine(st, static_cast<int>(std::clamp(line, 1L, long(st.LineCount))));
}

void AskForLine(EditState& st) {
  std::u32string text;
  int key = 0;
  const int kept = CursorColumn;
  CursorColumn = 1;
  PromptVC(" Go to line ", "Line number, or line:column", text, key, false);
  CursorColumn = kept;
  if (key != key::kEnter || text.empty()) return;
  long line = 0, column = 0;
  if (!ParsePlace(text, line, column)) {
    pc::Beep();
    ShowBarNotice(st, " Not a line number: " + pc::Cp866Text(text) +
                          " (a number, or line:column)");
    return;
  }
  GoToPlace(st, line, column);
}

void NextSection(EditState& st, bool down) {
  const int here = CurrentLine(st);
  const int step = down ? 1 : -1;
  std::string_view name;
  // Headers are found in the text as it is now, from line 4 on.
  for (int i = std::max(here + step, down ? 4 : 0); i >= 4 && i <= st.LineCount;
       i += step) {
    if (HeaderName(st.lines.Content(i), name)) {
      PlaceOnLine(st, i);
      return;
    }
  }
  pc::Beep();
}

void SearchAgain(EditState& st) {
  if (SearchText.empty()) return SearchDocument(st);
  const int here = CurrentLine(st);
  // The rest of the cursor's line first: from the character after it.
  const std::u32string chars = LineChars(st.lines, here);
  const size_t at = pc::CharAtColumn(chars, std::max(CursorColumn, 1) - 1);
  int hit = 0;
  int found = FindInLines(st.lines, here, here, SearchText, hit,
                          static_cast<int>(at) + 2);
  if (!found)
    found = FindInLines(st.lines, here + 1, st.LineCount, SearchText, hit);
  if (!found) found = FindInLines(st.lines, 1, here, SearchText, hit);
  if (!found) return NotFoundNotice(st);
  const std::u32string line = LineChars(st.lines, found);
  CursorColumn = pc::ColumnOfChar(line, static_cast<size_t>(hit - 1)) + 1;
  PlaceOnLine(st, found);
}

}  // namespace kv::edit
