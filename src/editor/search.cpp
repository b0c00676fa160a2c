// F7: search the document, from the line after the cursor to the end, then
// from line 1 to the cursor's own line.
#include "document/document.h"
#include "editor/edit_state.h"
#include "platform/text.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv::edit {

void NotFoundNotice(const EditState&) {
  const int r = (ScreenRows - 25) / 2;
  const int x = PopupColumnOffset();
  std::string under(2 + 2 * 78 * 12, ' ');
  SaveRect(r + 6, 2 + x, r + 17, 79 + x, under);
  MessageVC(" Edit ", pc::Cp866Text(SearchText), " Ok ", "", "",
            message::kNotFound);
  RestoreRect(r + 6, 2 + x, under);
}

void SearchDocument(EditState& st) {
  const int kept = CursorColumn;
  CursorColumn = 1;  // the prompt's field in its plain mode
  int key = 0;
  SearchPromptVC(" Edit ", SearchText, key);
  CursorColumn = kept;
  if (key != key::kEnter || SearchText.empty()) return;

  // The area both notices cover, with their shadows.
  const int r = (ScreenRows - 25) / 2;
  const int x = PopupColumnOffset();
  std::string under(2 + 2 * 78 * 12, ' ');
  SaveRect(r + 6, 2 + x, r + 17, 79 + x, under);
  const std::string shown = pc::Cp866Text(SearchText);
  MessageVC(" Edit ", shown, "", "", "", message::kSearching);

  const int here = CurrentLine(st);
  int at = 0;
  int found = FindInLines(st.lines, here + 1, st.LineCount, SearchText, at);
  if (!found) found = FindInLines(st.lines, 1, here, SearchText, at);

  if (found) {
    // The cursor on the match's first character, the view showing it.
    const std::u32string chars = LineChars(st.lines, found);
    CursorColumn = pc::ColumnOfChar(chars, static_cast<size_t>(at - 1)) + 1;
    RestoreRect(r + 6, 2 + x, under);
    PlaceOnLine(st, found);
  } else {
    MessageVC(" Edit ", shown, " Ok ", "", "", message::kNotFound);
    RestoreRect(r + 6, 2 + x, under);
  }
}

}  // namespace kv::edit
