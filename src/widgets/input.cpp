// The one-line input field: the editor's current line (editor-line mode) and
// the search prompt's text box (plain mode).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/video.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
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
  bool changed = false;    // the shown text has changed in this call
  bool newChange = false;  // ... since the caller was last told of it
  bool longLine = false;   // the text goes on past the field: its mark shows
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
  if (!f.changed && text != f.lastShown) f.changed = f.newChange = true;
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

// Elements from pos + 1 on move one to the left; the last becomes a blank.
void RemoveAt(Field& f, int pos) {
  for (int i = pos; i < f.width; ++i) f.cells[i] = f.cells[i + 1];
  f.cells[f.width] = ' ';
}

// False when the character is refused (with a beep).
bool Insert(Field& f, int ch, int& column) {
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
    column = std::min(2, f.width);
  } else if (f.len < column) {
    f.cells[column] = ch;
    ++f.len;
    column = std::min(column + 1, f.width);
  } else {
    for (int i = f.len; i >= column; --i) f.cells[i + 1] = f.cells[i];
    f.cells[column] = ch;
    ++f.len;
    ++column;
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
    case ShiftUpCode:
    case ShiftDownCode:
    case key::kIns:
    case key::kCtrlU:
    case UndoCode:
    case RedoCode:
      return true;
    default:
      return key >= key::kF1 && key <= key::kF10;
  }
}

// Both modes; line is null in plain mode.
void RunField(int row, int col, int width, std::string& text, int& key,
              int& column, LineField* line) {
  Field f;
  f.editorLine = line != nullptr;
  f.longLine = line && line->longLine;
  if (line) f.encoding = line->encoding, f.kept = line->kept;
  int unused = 0;
  int& length = line ? line->length : unused;
  f.row = row;
  f.col = col;
  f.width = width;
  f.cells.assign(std::max(width, 0) + 2, kEmpty);
  const std::string original = text;
  Fill(f, text, kEmpty);
  if (column < 1) column = 1;
  if (column > f.len + 1) column = f.len + 1;
  if (column > width) column = width;
  f.attr = pc::ReadAttr(row, col);
  f.lastShown = text;
  Redisplay(f);

  for (;;) {
    if (f.editorLine && line->watch) {
      line->watch(col + column - 1, f.newChange);
      f.newChange = false;
    }
    pc::PlaceCursor(row, col + column - 1);
    pc::SetCursorShape(12, 13);
    pc::ShowCursor(true);
    // The line's text so far is known to the caller while the field waits:
    // the editor writes it into an emergency copy if the program must end.
    if (f.editorLine) {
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
        if (Insert(f, ch, column)) Redisplay(f);
        break;
      case key::kLeft:
        if (column > 1) --column;
        break;
      case key::kRight:
        if (column <= f.len) ++column;
        if (column > width) column = width;
        break;
      case key::kTab:
        column += 8;
        if (column > f.len + 1) column = f.len + 1;
        if (column > width) column = width;
        break;
      case key::kHome:
        column = 1;
        break;
      case key::kEnd:
        column = f.len + 1 > width ? f.len : f.len + 1;
        break;
      case key::kBackspace:
        if (column > 1) {
          RemoveAt(f, column - 1);
          if (f.len >= 1) --f.len;
          --column;
          Redisplay(f);
        }
        break;
      case key::kDel:
        RemoveAt(f, column);
        --f.len;
        if (f.len < 1 || f.len < column) {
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
          column = 1;
        }
        Redisplay(f);
        break;
      default:
        break;
    }
  }
}

}  // namespace

void InputVC(int row, int col, int width, std::string& text, int& key,
             int& column) {
  RunField(row, col, width, text, key, column, nullptr);
}

void InputVC(int row, int col, int width, std::string& text, int& key,
             int& column, LineField& line) {
  RunField(row, col, width, text, key, column, &line);
}

}  // namespace kv
