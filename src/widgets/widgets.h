// The pop-ups: message box, list box, input field with the line painter and
// the search prompt, and the help window.
#pragma once

#include <string>

#include "platform/pool.h"

namespace kv {

// The authorship line under TitleLine in list boxes and the help window.
extern std::string AuthorLine;

// The boxes below hold KeepScreenSize while they wait for keys (a resize waits
// until they close); their columns are those of the 80-column layout,
// moved right by PopupColumnOffset().

// MessageVC's codes: the box it shows.
namespace message {
constexpr int kSearching = 1;     // progress: searching for the text
constexpr int kNotFound = 2;      // the text was not found
constexpr int kReading = 3;       // progress: reading the file
constexpr int kTooLarge = 4;      // the file is too large
constexpr int kCantRead = 5;      // the file can't be read
constexpr int kSaveQuestion = 6;  // save, don't save or continue editing
constexpr int kSaving = 7;        // progress: saving the file
constexpr int kCantSave = 8;      // the file can't be saved
constexpr int kChangedOnDisk = 10;
constexpr int kNewerCopy = 11;
constexpr int kKeptLine = 12;    // the line can't be edited: it keeps
                                 // characters code page 866 lacks
constexpr int kCantInsert = 13;  // the line buffer holds characters the
                                 // document's encoding lacks
constexpr int kInterruptedSave = 14;
}  // namespace message

// What the notices kKeptLine and kCantInsert cover: rows t+10 to t+18,
// columns 22 to 60.
constexpr int kLineNoticeRectBytes = 2 + 2 * 39 * 9;

// message::kChangedOnDisk asks before saving over a file changed on disk: 1
// save anyway (button1), 2 back to editing (button2, also Esc and F10).
// message::kNewerCopy tells that the document has a newer emergency copy,
// text naming it (its full path) and its time: 1 open the copy (button1,
// selected at first), 2 ignore it (button2, also Esc and F10), 3 delete it.
// message::kInterruptedSave tells what an interrupted save left, text in
// rows split by "\n" (what it is, its path, its time and size), with the
// same three answers. A path too long for its row goes on in the next.
// What SaveRect needs for the rectangle under every notice: rows t+6 to
// t+17, columns 25 to 58.
constexpr int kNoticeRectBytes = 2 + 2 * 34 * 12;
int MessageVC(const std::string& title, const std::string& text,
              const std::string& button1, const std::string& button2,
              const std::string& button3, int code);

// The list box with its top-left corner at row and col, a column of the
// 80-column layout that it moves right by PopupColumnOffset(). Besides
// Enter, Esc and F10 it ends on ResizeCode (the screen under it put back),
// so that its caller lays out its screen and opens it again.
void ListVC(const std::string& title, const TextArray& entries, int row,
            int col, int& rows, int& index, int& key);

// The field in plain mode (the search prompt's text box): drawn in the
// attribute its first cell has. column is the cursor's place in the field
// (1..width), taken on entry and given back.
void InputVC(int row, int col, int width, std::string& text, int& key,
             int& column);

// In editor-line mode the field also ends on Ctrl+Z and Ctrl+R (these codes)
// and on Alt+Backspace when it holds text, leaving the editor to put
// the line back.
constexpr int UndoCode = 1026;
constexpr int RedoCode = 1018;
// Called by an editor-line field before each key wait: the cursor's screen
// column, and whether the text has just changed for the first time in this
// call (the editor shows both in its title bar).
using FieldWatch = void (*)(int column, bool firstChange);
struct LineField {
  // The line holds more than the field shows: the last cell carries the
  // long-line mark.
  bool longLine = false;
  // How many characters the field holds (blanks before a long line's hidden
  // rest included, which the text leaves off).
  int length = 0;
  FieldWatch watch = nullptr;
  // The document's encoding: a typed character it lacks is refused with a
  // beep.
  pc::Encoding encoding = pc::Encoding::kCp866;
  // A kept line (one showing characters code page 866 lacks) takes no edit:
  // a typed character, Backspace or Del ends the field with KeptLineCode
  // (the caller tells why), the text and the cursor as they were.
  bool kept = false;
};
constexpr int KeptLineCode = 2000;
// The field in editor-line mode: the text painted as a document line; text
// and line.length are kept up to date while the field waits for a key.
void InputVC(int row, int col, int width, std::string& text, int& key,
             int& column, LineField& line);
void DrawLineVC(int row, int col, const std::string& text);
// The mark of a line longer than the window, over the cell at (row, col).
void MarkLongLineVC(int row, int col);
// The mark's character (a right arrow), shown in attr::kLongLineMark.
constexpr char kLongLineMark = 26;
void SearchPromptVC(const std::string& title, std::string& text, int& key);

void HelpVC(int variant);

}  // namespace kv
