// The one-line input field: the editor's current line (editor-line mode) and
// the search prompt's text box (plain mode).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/video.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

namespace {

// An element that holds nothing: the field's elements past the text are
// empty at first and blanks once a deletion has moved one in, which is what
// makes the shown text cover a character that moved away.
constexpr int kEmpty = -1;

struct Field {
  int row = 0;
  int col = 0;
  int width = 0;
  bool editorLine = false;
  int attr = 0;            // read from the screen at the start
  std::vector<int> cells;  // elements 1..width, each a byte or kEmpty
  int len = 0;             // the characters the field takes the text to have
  std::string lastShown;
  bool marked = false;    // the modified mark shown in this call
  bool longLine = false;  // the text goes on past the field: its mark shows
  pc::Encoding encoding = pc::Encoding::kCp866;  // what typing may add
  bool kept = false;                             // the line takes no edit
};

std::string Joined(const Field& f) {
  std::string text;
  for (int i = 1; i <= f.width; ++i)
    if (f.cells[i] != kEmpty) text += static_cast<char>(f.cells[i]);
  return text;
}

std::string WithoutTrailingBlanks(std::string text) {
  size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

void Fill(Field& f, const std::string& text, int pad) {
  f.len = static_cast<int>(std::min<size_t>(text.size(), f.width));
  for (int i = 1; i <= f.width; ++i)
    f.cells[i] = i <= f.len ? static_cast<unsigned char>(text[i - 1]) : pad;
}

void Redisplay(Field& f) {
  std::string text = Joined(f);
  if (f.editorLine && !f.marked && text != f.lastShown) {
    Locate(1, 39);
    PrintAttr("*", attr::kPanel);
    f.marked = true;
  }
  if (f.editorLine) {
    DrawLineVC(f.row, f.col, text);
    if (f.longLine) MarkLongLineVC(f.row, f.col + f.width - 1);
  } else {
    Locate(f.row, f.col);
    pc::ShowCursor(false);
    PrintAttr(text, f.attr);
  }
  f.lastShown = text;
}

// The column figure of the editor's title bar: " 7 ", " 42", " 80".
void ShowColumn(int column) {
  Locate(1, 56);
  PrintAttr((" " + std::to_string(column) + " ").substr(0, 3), attr::kPanel);
}

// Elements from pos + 1 on move one to the left; the last becomes a blank.
void RemoveAt(Field& f, int pos) {
  for (int i = pos; i < f.width; ++i) f.cells[i] = f.cells[i + 1];
  f.cells[f.width] = ' ';
}

// False when the character is refused (with a beep).
bool Insert(Field& f, int ch) {
  // A full field keeps refusing; 26 and 0 would not survive saving and
  // reading the file back.
  if (f.len >= f.width || ch == 26 || ch == 0 ||
      !pc::Encodable(f.encoding, static_cast<unsigned char>(ch))) {
    pc::Beep();
    return false;
  }
  if (f.len == 0) {
    f.cells[1] = ch;
    f.len = 1;
    CursorColumn = std::min(2, f.width);
  } else if (f.len < CursorColumn) {
    f.cells[CursorColumn] = ch;
    ++f.len;
    CursorColumn = std::min(CursorColumn + 1, f.width);
  } else {
    for (int i = f.len; i >= CursorColumn; --i) f.cells[i + 1] = f.cells[i];
    f.cells[CursorColumn] = ch;
    ++f.len;
    ++CursorColumn;
  }
  return true;
}

bool EndsField(int key) {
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
    case key::kIns:
    case key::kCtrlU:
    case UndoCode:
    case RedoCode:
      return true;
    default:
      return key >= key::kF1 && key <= key::kF10;
  }
}

}  // namespace

void InputVC(int row, int col, int width, std::string& text, int& key) {
  int length = 0;
  InputVC(row, col, width, text, key, false, length);
}

void InputVC(int row, int col, int width, std::string& text, int& key,
             bool longLine, int& length) {
  InputVC(row, col, width, text, key, longLine, length, pc::Encoding::kCp866,
          false);
}

void InputVC(int row, int col, int width, std::string& text, int& key,
             bool longLine, int& length, pc::Encoding encoding, bool kept) {
  Field f;
  f.longLine = longLine;
  f.encoding = encoding;
  f.kept = kept;
  f.row = row;
  f.col = col;
  f.width = width;
  f.cells.assign(std::max(width, 0) + 2, kEmpty);
  const std::string original = text;
  if (CursorColumn < 0) {
    CursorColumn = -CursorColumn;
    f.editorLine = true;
  }
  Fill(f, text, kEmpty);
  if (CursorColumn == 0) CursorColumn = 1;
  if (CursorColumn > f.len + 1) CursorColumn = f.len + 1;
  if (CursorColumn > width) CursorColumn = width;
  f.attr = pc::ReadAttr(row, col);
  f.lastShown = text;
  Redisplay(f);

  for (;;) {
    if (f.editorLine) ShowColumn(col + CursorColumn - 1);
    pc::PlaceCursor(row, col + CursorColumn - 1);
    pc::SetCursorShape(12, 13);
    pc::ShowCursor(true);
    // A long line's text so far is known to the caller while the field
    // waits (the mark hides its column 80 on the screen).
    if (f.longLine) {
      text = WithoutTrailingBlanks(Joined(f));
      length = f.len;
    }
    int ch = 0;
    KeyVC(key, ch);
    pc::ShowCursor(false);

    // In the editor Ctrl+Z and Ctrl+R are undo and redo, not characters.
    if (f.editorLine && key == 0 &&
        (ch == pc::ascii::kCtrlZ || ch == pc::ascii::kCtrlR))
      key = ch == pc::ascii::kCtrlZ ? UndoCode : RedoCode;
    if (EndsField(key)) {
      text = WithoutTrailingBlanks(Joined(f));
      length = f.len;
      return;
    }
    if (f.kept && (key == 0 || key == key::kBackspace || key == key::kDel)) {
      text = original;
      length = f.len;
      key = KeptLineCode;
      return;
    }
    switch (key) {
      case 0:
        if (Insert(f, ch)) Redisplay(f);
        break;
      case key::kLeft:
        if (CursorColumn > 1) --CursorColumn;
        break;
      case key::kRight:
        if (CursorColumn <= f.len) ++CursorColumn;
        if (CursorColumn > width) CursorColumn = width;
        break;
      case key::kTab:
        CursorColumn += 8;
        if (CursorColumn > f.len + 1) CursorColumn = f.len + 1;
        if (CursorColumn > width) CursorColumn = width;
        break;
      case key::kHome:
        CursorColumn = 1;
        break;
      case key::kEnd:
        CursorColumn = f.len + 1 > width ? f.len : f.len + 1;
        break;
      case key::kBackspace:
        if (CursorColumn > 1) {
          RemoveAt(f, CursorColumn - 1);
          if (f.len >= 1) --f.len;
          --CursorColumn;
          Redisplay(f);
        }
        break;
      case key::kDel:
        RemoveAt(f, CursorColumn);
        --f.len;
        if (f.len < 1 || f.len < CursorColumn) {
          // The caller joins the next line onto what is left.
          std::string joined = Joined(f);
          Locate(row, col);
          PrintAttr(std::string(std::max(width, 0), ' '), f.attr);
          text = WithoutTrailingBlanks(joined);
          length = std::max(f.len, 0);
          return;
        }
        Redisplay(f);
        break;
      case key::kAltBackspace:  // the text as the field got it
        if (f.len > 0 && f.editorLine) {
          // The editor puts the line back, as a change of its own.
          text = WithoutTrailingBlanks(Joined(f));
          length = f.len;
          return;
        }
        if (f.len > 0) {
          Fill(f, original, ' ');
          CursorColumn = 1;
        }
        Redisplay(f);
        break;
      default:
        break;
    }
  }
}

}  // namespace kv
