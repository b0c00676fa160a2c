// The pop-ups: message box, list box, input field with the line painter and
// the search prompt, and the help window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/process/pool.h"
#include "platform/text/encoding.h"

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
constexpr int kCantInsert = 13;  // the line buffer holds characters the
                                 // document's encoding lacks
constexpr int kInterruptedSave = 14;
constexpr int kSaveFailed = 17;    // the file could not be saved: why, and
                                   // what now
constexpr int kReplaceFile = 15;   // saving under a name that exists
constexpr int kCantRecode = 16;    // the document holds characters the
                                   // chosen encoding lacks
constexpr int kCantReplace = 18;   // the replacement holds characters the
                                   // document's encoding lacks
constexpr int kChecking = 40;      // progress: the save's check runs
constexpr int kCheckFailed = 41;   // the check did not pass: save or not
constexpr int kBeingEdited = 42;   // another process edits the file
constexpr int kCheckRefused = 43;  // a control file others may write
                                   // names a check: it is not run
}  // namespace message

// What the notices kCantInsert and kCantRecode cover: rows t+10 to t+18,
// columns 22 to 60.
constexpr int kLineNoticeRectBytes = 2 + 2 * 39 * 9;

// message::kSaveQuestion: 1, 2 or 3 by button (3 also Esc and F10); a text
// that is not blank (" Changes ") is a fourth button, alone on a row under
// the others, answering 4: Down goes to it, Up, Left or Right back to the
// button it came from, and Left and Right go round the row's buttons only.
// message::kChangedOnDisk asks before saving over a file changed on disk: 1
// save anyway (button1), 2 back to editing (button2, also Esc and F10); a
// text that is not blank is a third button under them, answering 3, reached
// as the save question's fourth.
// message::kNewerCopy tells that the document has a newer emergency copy,
// text naming it (its full path) and its time: 1 open the copy (button1,
// selected at first), 2 ignore it (button2, also Esc and F10), 3 delete it.
// message::kInterruptedSave tells what an interrupted save left, text in
// rows split by "\n" (what it is, its path, its time and size), with the
// same three answers. A path too long for its row goes on in the next.
// message::kSaveFailed tells why the file could not be saved, text being
// the name, a line end and the system's words: 1 save again (button1,
// selected at first), 2 save under another name (button2), 3 button3 (not
// saving, or back to editing); Esc and F10 answer 4, back to editing.
// message::kReplaceFile asks before saving over the file text names: 1
// replace it (button1), 2 not (button2, selected at first; also Esc, F10).
// message::kCheckFailed tells that the save's check did not pass, text
// being the name, a line end and how it ended: 1 save anyway (button1), 2
// back to editing (button2, selected at first; also Esc and F10).
// message::kBeingEdited tells who else edits the file, text in rows split
// by "\n": 1 edit anyway (button1), 2 cancel (button2, selected at first;
// also Esc and F10). message::kCheckRefused covers what kCantInsert does.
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

// The output of a save's check (code page 866 rows) in a list box in the
// middle of the screen, from the entry index (in and out); the key that
// closed it (Enter, Esc, F10 or ResizeCode) as ListVC gives it.
void CheckOutputVC(const TextArray& rows, int& index, int& key);

// The field in plain mode (the search prompt's text box): drawn in the
// attribute its first cell has, never longer than width. column is the
// cursor's place in the field (1..width), taken on entry and given back.
// With offered, the text is one offered to the user (the last search): the
// first typed character takes its place, while any other first key keeps it
// for editing.
void InputVC(int row, int col, int width, std::u32string& text, int& key,
             int& column, bool offered = false);
// The same on code page 866 text.
void InputVC(int row, int col, int width, std::string& text, int& key,
             int& column);

// In editor-line mode the field also ends on Ctrl+Z and Ctrl+R (these codes)
// and on Alt+Backspace when it holds text, leaving the editor to put
// the line back.
constexpr int UndoCode = 1026;
constexpr int RedoCode = 1018;
// Called by an editor-line field before each key wait: the cursor's display
// column in the line (1-based), and whether the text has just changed for
// the first time in this call (the editor shows both in its title bar).
using FieldWatch = void (*)(int column, bool firstChange);
// Called by an editor-line field when the cursor has passed the window's
// edge and the window's view moves sideways to `left` (the display column,
// 0-based, in its first column): the caller repaints its other rows.
using ViewWatch = void (*)(int left);
// Called by an editor-line field right after each key arrives (the editor
// takes down a notice that lasts until the next key).
using KeyWatch = void (*)();
// In editor-line mode a control key (a character below 32, or 127) ends
// the field with ControlKeyCode plus its code: the editor gives it its
// command. Typed after Ctrl+V it is a character of the line instead (Enter
// and Ctrl+J refused).
constexpr int ControlKeyCode = 2000;
// How many columns the view moves sideways at a time: half the window, so
// that columns stay aligned across lines and the cursor lands mid-window.
int ViewStep(int width);
// The view's left column that shows display column col (0-based) in a
// window of width columns, moving from left by whole steps only as needed.
int ViewShowing(int left, int col, int width);
struct LineField {
  // In and out: the display column (0-based) the window's first column shows.
  int left = 0;
  FieldWatch watch = nullptr;
  ViewWatch view = nullptr;
  KeyWatch afterKey = nullptr;
  // The document's encoding: a typed character it lacks is refused with a
  // beep.
  pc::Encoding encoding = pc::Encoding::kCp866;
  // The one attribute every cell of the line takes (a marked line), or 0.
  int only = 0;
};
// The field in editor-line mode: a whole line of any length, painted as a
// document line from the view's left column over width cells; column is the
// cursor's display column (1-based; one inside a tab or a wide character
// goes to its start). text is kept up to date while the field waits for a
// key.
void InputVC(int row, int col, int width, std::u32string& text, int& key,
             int& column, LineField& line);
void DrawLineVC(int row, int col, const std::string& text);
// A whole line as the window shows it: from display column left (0-based)
// over width cells, tabs to their stops, the long-line mark in the last cell
// when the line goes on past it and the left mark in the first when the line
// has text left of the view; every cell in attribute `only` when it is set
// (a marked line).
void DrawLineVC(int row, int col, std::u32string_view chars, int left,
                int width, int only = 0);
// The mark of a line longer than the window, over the cell at (row, col).
void MarkLongLineVC(int row, int col);
// The marks' characters (right and left arrows), shown in
// attr::kLongLineMark.
constexpr char kLongLineMark = 26;
constexpr char kLeftMark = 27;
void SearchPromptVC(const std::string& title, std::u32string& text, int& key);
// F4's question at each match, in a red box from screen row `row` (five
// rows with its shadow): 1 replace, 2 all the rest too, 3 skip, 4 stop
// (also Esc and F10).
int ReplaceQuestionVC(int row);
// F4's prompt: the text to search for and its replacement, two fields of
// 64 characters in the search prompt's style (Enter in the first goes on to
// the second; Up and Down go between them); key 13 when answered,
// 27 or 68 when cancelled. Both texts are offered: typing replaces them.
void ReplacePromptVC(const std::string& title, std::u32string& text,
                     std::u32string& replacement, int& key);
// The prompt's box around a 64-character field for any text: label over
// the field, the text offered at first (typing replaces it when offered).
void PromptVC(const std::string& title, const std::string& label,
              std::u32string& text, int& key, bool offered);

void HelpVC(int variant);

// One row of the changes window: a line of the file as it is (kOld), of the
// text a save writes (kNew) or of both (kContext), with its number in each
// (0: none shown), its characters and a note after them (the name of its
// end, code page 866 text); or a heading, the note its text; or the mark
// of lines left out between two runs (kGap).
struct ChangeRow {
  enum class Kind : uint8_t { kContext, kOld, kNew, kHeading, kGap };
  Kind kind = Kind::kContext;
  int oldNumber = 0, newNumber = 0;
  std::u32string chars;
  std::string note;
};
// The changes window over every row but the title bar: title on its frame,
// the summary (code page 866 text) over at most three rows, then count rows
// that row(i) gives (from 0), each line number numberWidth columns wide.
// Up, Down, PgUp, PgDn, Home and End scroll, Left and Right move the view
// sideways by half its width; Esc and F10 close it, the screen under it put
// back.
void ChangesVC(const std::string& title, const std::string& summary, int count,
               int numberWidth, const std::function<ChangeRow(int)>& row);

}  // namespace kv
