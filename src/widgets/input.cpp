// The one-line input field: the editor's current line (editor-line mode)
// and the search prompt's text box (plain mode).
#include <algorithm>
#include <string>

#include "platform/console/console.h"
#include "platform/console/video.h"
#include "platform/text/text.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "widgets/widgets.h"

namespace kv {

namespace {

struct Field {
  int row = 0;
  int col = 0;
  int width = 0;
  LineField* line = nullptr;  // editor-line mode; null in plain mode
  int attr = 0;               // read from the screen at the start
  std::u32string text;
  std::u32string original;  // as the field got it
  size_t at = 0;            // the cursor: before text[at]
  std::u32string lastShown;
  // Plain mode: each deletion moves a blank in at the field's end, shown
  // after the text over what moved away (at most the field's width).
  size_t movedIn = 0;
  bool changed = false;    // the shown text has changed in this call
  bool newChange = false;  // ... since the caller was last told of it
};

bool EditorLine(const Field& f) { return f.line != nullptr; }

int CursorDisplayColumn(const Field& f) {
  return pc::ColumnOfChar(f.text, f.at);
}

// The plain field's cursor is a place in its cells: never past the last.
void KeepInCells(Field& f) {
  if (!EditorLine(f) && f.width > 0 && static_cast<int>(f.at) >= f.width)
    f.at = static_cast<size_t>(f.width - 1);
}

// The view moves sideways when the cursor has passed the window's edge;
// the caller repaints its other rows.
void Redisplay(Field& f);

void FollowCursor(Field& f) {
  KeepInCells(f);
  if (!EditorLine(f)) return;
  const int left = ViewShowing(f.line->left, CursorDisplayColumn(f), f.width);
  if (left == f.line->left) return;
  f.line->left = left;
  if (f.line->view) f.line->view(left);
  Redisplay(f);
}

void Redisplay(Field& f) {
  if (!f.changed && f.text != f.lastShown) f.changed = f.newChange = true;
  if (EditorLine(f)) {
    DrawLineVC(f.row, f.col, f.text, f.line->left, f.width, f.line->only);
  } else {
    const size_t shown =
        std::min(f.text.size() + f.movedIn, static_cast<size_t>(f.width));
    pc::ShowCursor(false);
    for (size_t i = 0; i < shown; ++i)
      pc::PutCharacter(f.row, f.col + static_cast<int>(i),
                       i < f.text.size() ? f.text[i] : U' ',
                       static_cast<uint8_t>(f.attr));
  }
  f.lastShown = f.text;
}

// False when the character is refused (with a beep): 26 and 0 would not
// survive saving and reading the file back, a character the document's
// encoding lacks could not be saved, and the plain field holds width.
bool Insert(Field& f, char32_t ch) {
  const bool full =
      !EditorLine(f) && static_cast<int>(f.text.size()) >= f.width;
  if (full || ch == 26 || ch == 0 ||
      (EditorLine(f) && !pc::HasForm(f.line->encoding, ch))) {
    pc::Beep();
    return false;
  }
  f.text.insert(f.at, 1, ch);
  ++f.at;
  return true;
}

// A control character: below 32, or 127.
bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// The character a key stands for after Ctrl+V: a typed one, or the control
// character of a key that has one (Tab, Esc, Backspace, Ctrl+U, Ctrl+Y,
// Enter); 0 for any other key.
char32_t LiteralOf(int key, char32_t typed) {
  if (key == 0) return typed;
  switch (key) {
    case key::kTab:
    case key::kEsc:
    case key::kBackspace:
    case key::kCtrlU:
    case key::kCtrlY:
    case key::kEnter:
      return static_cast<char32_t>(key);
    default:
      return 0;
  }
}

bool EndsField(int key, bool editorLine) {
  if (key >= ControlKeyCode && key < ControlKeyCode + 128) return true;
  switch (key) {
    case key::kEsc:
    case key::kEnter:
    case key::kPgUp:
    case key::kPgDn:
    case key::kCtrlHome:
    case key::kCtrlEnd:
    case key::kCtrlY:
    case ShiftInsCode:
    case key::kUp:
    case key::kDown:
    case ShiftUpCode:
    case ShiftDownCode:
    case key::kIns:
    case key::kCtrlU:
    case UndoCode:
    case RedoCode:
    case PasteBeginCode:
    case PasteEndCode:
    case key::kAltE:
    case key::kAltL:
    case key::kCtrlPgUp:
    case key::kCtrlPgDn:
      return true;
    case ResizeCode:  // the editor lays itself out again
      return editorLine;
    default:
      // In the editor F11 and F12 end the field too; it gives them nothing
      // to do.
      return (key >= key::kF1 && key <= key::kF10) ||
             (editorLine &&
              ((key >= key::kShiftF1 && key < key::kShiftF1 + 10) ||
               key == pc::scan::kF11 || key == pc::scan::kF12));
  }
}

// The text given back: the plain field's without its trailing blanks; a
// document line keeps them, they are its content.
std::u32string GivenBack(const Field& f) {
  if (EditorLine(f)) return f.text;
  const size_t end = f.text.find_last_not_of(U' ');
  return end == std::u32string::npos ? std::u32string()
                                     : f.text.substr(0, end + 1);
}

// Acts on one key that does not end the field; true when it ends it after
// all (Del past the text, Alt+Backspace in the editor).
bool DoKey(Field& f, int key, char32_t ch) {
  const size_t len = f.text.size();
  switch (key) {
    case 0:
      if (Insert(f, ch)) FollowCursor(f), Redisplay(f);
      break;
    case key::kLeft:
      if (f.at > 0) --f.at;
      FollowCursor(f);
      break;
    case key::kRight:
      if (f.at < len) ++f.at;
      FollowCursor(f);
      break;
    case key::kTab:
      if (EditorLine(f)) {
        // A tab is a character of the line, as typed or pasted.
        if (Insert(f, U'\t')) FollowCursor(f), Redisplay(f);
      } else {
        f.at = std::min(f.at + 8, len);
        KeepInCells(f);
      }
      break;
    case key::kHome:
      f.at = 0;
      FollowCursor(f);
      break;
    case key::kEnd:
      f.at = len;
      FollowCursor(f);
      break;
    case key::kBackspace:
      if (f.at > 0) {
        f.text.erase(--f.at, 1);
        ++f.movedIn;
        FollowCursor(f);
        Redisplay(f);
      }
      break;
    case key::kDel:
      // Del on a character deletes that character only. Past the text
      // the editor's field ends, its cells blanked, and the caller joins the
      // next line onto this one; the plain field ends once the text no
      // longer reaches the cursor.
      if (f.at < len) f.text.erase(f.at, 1);
      ++f.movedIn;
      if (EditorLine(f) ? f.at >= len
                        : f.text.empty() || f.text.size() < f.at + 1) {
        Locate(f.row, f.col);
        PrintAttr(std::string(std::max(f.width, 0), ' '), f.attr);
        return true;
      }
      Redisplay(f);
      break;
    case key::kAltBackspace:  // the text as the field got it
      // The editor puts the line back itself, as a change of its own.
      if (!f.text.empty() && EditorLine(f)) return true;
      if (!f.text.empty()) {
        // Refilled with blanks past the text, over the field's width.
        f.text = f.original;
        f.movedIn = static_cast<size_t>(std::max(f.width, 0));
        f.at = 0;
      }
      Redisplay(f);
      break;
    default:
      break;
  }
  return false;
}

void RunField(int row, int col, int width, std::u32string& text, int& key,
              int& column, LineField* line, bool offered) {
  Field f;
  f.line = line;
  f.row = row;
  f.col = col;
  f.width = width;
  f.text = text;
  if (!EditorLine(f) && static_cast<int>(f.text.size()) > width)
    f.text.resize(std::max(width, 0));
  f.original = f.text;
  if (EditorLine(f)) {
    // The column kept from the line before, pulled back to this line's end
    // or to the start of the tab or wide character it falls in.
    f.at = pc::CharAtColumn(f.text, std::max(column, 1) - 1);
  } else {
    f.at =
        std::min(static_cast<size_t>(std::max(column, 1) - 1), f.text.size());
  }
  f.attr = pc::ReadAttr(row, col);
  f.lastShown = f.text;
  FollowCursor(f);
  Redisplay(f);

  auto giveBack = [&] {
    text = GivenBack(f);
    column =
        EditorLine(f) ? CursorDisplayColumn(f) + 1 : static_cast<int>(f.at) + 1;
  };
  bool literal = false;  // Ctrl+V came: the next key is a character
  for (;;) {
    if (EditorLine(f) && f.line->watch) {
      f.line->watch(CursorDisplayColumn(f) + 1, f.newChange);
      f.newChange = false;
    }
    const int screenCol = EditorLine(f)
                              ? col + CursorDisplayColumn(f) - f.line->left
                              : col + static_cast<int>(f.at);
    pc::PlaceCursor(row, screenCol);
    pc::SetCursorShape(12, 13);
    pc::ShowCursor(true);
    // The line's text so far is known to the caller while the field waits:
    // the editor writes it into an emergency copy if the program must end.
    if (EditorLine(f)) giveBack();
    int ch = 0;
    char32_t typed = 0;
    KeyVC(key, ch, typed);
    pc::ShowCursor(false);
    if (EditorLine(f) && f.line->afterKey) f.line->afterKey();

    if (EditorLine(f) && literal) {
      // After Ctrl+V the key is the character it stands for.
      literal = false;
      const char32_t c = LiteralOf(key, typed);
      if (c == pc::ascii::kEnter || c == '\n') {
        pc::Beep();  // a line end would split the line, not stand in it
        continue;
      }
      if (c != 0) {
        if (Insert(f, c)) FollowCursor(f), Redisplay(f);
        continue;
      }
    }
    if (EditorLine(f) && key == 0 && IsControl(typed)) {
      // In the editor Ctrl+Z and Ctrl+R are undo and redo; Ctrl+V types the
      // next key; any other control key is the editor's.
      if (typed == pc::ascii::kCtrlV) {
        literal = true;
        continue;
      }
      key = typed == pc::ascii::kCtrlZ ? UndoCode
            : typed == pc::ascii::kCtrlR
                ? RedoCode
                : ControlKeyCode + static_cast<int>(typed);
    }
    // A character typed first replaces an offered text.
    if (offered && key == 0 && typed != 0) {
      f.text.clear();
      f.at = 0;
    }
    offered = false;
    if (EndsField(key, EditorLine(f)) || DoKey(f, key, typed)) {
      giveBack();
      return;
    }
  }
}

}  // namespace

int ViewStep(int width) { return std::max(width / 2, 1); }

int ViewShowing(int left, int col, int width) {
  const int step = ViewStep(width);
  if (col < left) return col / step * step;
  if (col >= left + width) return (col - width) / step * step + step;
  return left;
}

void InputVC(int row, int col, int width, std::u32string& text, int& key,
             int& column, bool offered) {
  RunField(row, col, width, text, key, column, nullptr, offered);
}

void InputVC(int row, int col, int width, std::string& text, int& key,
             int& column) {
  std::u32string chars = pc::CharsOf866(text);
  RunField(row, col, width, chars, key, column, nullptr, false);
  text = pc::Cp866Text(chars);
}

void InputVC(int row, int col, int width, std::u32string& text, int& key,
             int& column, LineField& line) {
  RunField(row, col, width, text, key, column, &line, false);
}

}  // namespace kv
