// The editor's own state and routines, shared by the files of src/editor.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "platform/files/edit_lock.h"
#include "platform/files/file.h"
#include "platform/process/pool.h"
#include "platform/rescue/emergency.h"
#include "widgets/widgets.h"

namespace kv::edit {

// One change: lines first.. held `before` and then `after`; undo and redo
// put one list in place of the other, and the line count back. The lines'
// bytes stay in the document for as long as a step points to them.
struct Step {
  int first = 1;
  std::vector<LineRef> before, after;
  int countBefore = 0, countAfter = 0;
  // Where the cursor goes after undo or redo: the change's line and
  // display column.
  int line = 1, column = 1;
  long charge = 0;
  // Steps of one group (a paste, a command over many lines) are undone and
  // redone together; 0 for a step of its own.
  long group = 0;
  // A step that put the document in another encoding: its encodings and
  // the byte-order mark before line 1 (only UTF-8 has one), before and
  // after.
  bool recodes = false;
  pc::Encoding encodingBefore = pc::Encoding::kCp866;
  pc::Encoding encodingAfter = pc::Encoding::kCp866;
  size_t leadBefore = 0, leadAfter = 0;
  // A step that moved lines about keeps none of them: lines first..
  // first+span-1 were turned so that the first `turn` went after the rest.
  int span = 0, turn = 0;
};

// The changes of one run, oldest first; steps[0..done) are in the
// document, the rest can be redone. Every state of the document has a
// number (at): a change adds one, an undo takes one away. Each kept line is
// charged a line slot.
struct History {
  History() = default;
  History(const History&) = delete;
  History& operator=(const History&) = delete;
  ~History() { Release(charged); }
  std::deque<Step> steps;
  size_t done = 0;
  long at = 0;
  // The numbers of the states that are the document as loaded or saved.
  std::vector<long> clean{0};
  long charged = 0;
  Step pending;     // between BeginChange and EndChange
  long groups = 0;  // groups begun so far
  long group = 0;   // the group the next steps join, 0 when none is open
};

// Marked lines: none, being marked (the block follows the cursor), or
// marked (the block stays).
enum class Marking { kNone, kMarking, kMarked };

// One editing run. Lines are numbered from 1; H is TextRows().
struct EditState {
  EditState(std::string p, Document& l, TextArray& s)
      : path(std::move(p)), lines(l), sections(s) {}

  // Where the document is saved: the title without its "Edit: ".
  std::string path;
  // The document, lines 1..LineCount, each its whole content and end.
  Document& lines;
  // The section index as loaded; editing does not change it (a document
  // read again in another encoding gets its own).
  TextArray& sections;
  // Document line in the first text row (screen row 2); at least 1.
  int TopLine = 1;
  // Line in the last text row: always TopLine + H - 1, at most LineCount.
  int BottomLine = 1;
  // The cursor's row in the window, 1..H; screen row CursorRow + 1.
  int CursorRow = 1;
  // Number of document lines: lines.UBound(), never below H.
  int LineCount = 0;
  // The display column (0-based) the window's first column shows: every
  // row shows its line from there, so columns stay aligned.
  int Left = 0;
  // The document has changed in this run and not been undone back to the
  // file as loaded; decides the save question.
  bool Modified = false;
  // Two or more sections: "Sect." is shown and F2 opens the list.
  bool HasSections = false;
  // The section list has been offered at the start of the run.
  bool SectionsShown = false;
  // Entry under the section list's bar when it last closed; 0 at first.
  int SectionPick = 0;
  // The same for the F9 command list.
  int commandPick = 0;
  // The field is editing the current line: what is typed there so far is
  // not yet in lines.
  bool inField = false;
  // While the field edits the current line: its characters so far, and
  // the line as it was when the cursor arrived (for Alt+Backspace).
  std::u32string fieldText;
  LineRef arrived;
  // The file as it was read, to tell a change on disk before saving.
  pc::FileStamp readStamp;
  // The emergency copy the lines came from, removed once they are saved.
  pc::EmergencyCopy copy;
  // The block of marked lines: from markFrom to markTo, either way round;
  // one marked with Shift+Up or Shift+Down ends at the next other key.
  Marking marking = Marking::kNone;
  bool markByShift = false;
  int markFrom = 0, markTo = 0;
  // The key bar as it was under a notice on it; empty when none is up.
  std::string barUnder;
  // A bare control key has been told to need Ctrl+V first, in this run.
  bool controlHintShown = false;
  // The title the run was given, for a repaint.
  std::string title;
  // The words of the command each save's new text is checked with first;
  // none: no check.
  std::vector<std::string> check;
  // The lock on the document, held by the caller; null when none.
  pc::EditLock* lock = nullptr;
  // Ctrl+Z and Ctrl+R.
  History history;
};

// Text rows of the window (H): ScreenRows - 2; its columns.
int TextRows();
int TextColumns();
// The line under the cursor.
int CurrentLine(const EditState& st);

// Seam for tests: when set, called at the top of every pass of the main
// loop, that is after entry and after every command. Null in the program.
using Observer = void (*)(const EditState& st);
extern Observer AfterEachCommand;

// window.cpp: the title bar and the text window.
void PaintTitleBar(const EditState& st, const std::string& title);
// The bar as a run starts: the column figure's field as narrow as it goes.
void BeginTitleBar(const EditState& st, const std::string& title);
void ShowLineNumber(const EditState& st);
void MarkModified(EditState& st);
// The "*" mark as the state says (after undo and redo).
void ShowModifiedMark(const EditState& st);
// The field's watch over the current line (FieldWatch): the "*" mark at the
// line's first change, and the cursor's column in the title bar.
void ShowFieldState(int column, bool firstChange);
// Paints line i at screen row `row` from the view's left column.
void PaintLine(const EditState& st, int row, int i);
void Redraw(const EditState& st);
// A notice on the key bar until the next key (which takes it down with
// TakeDownBarNotice), the bar under it kept.
void ShowBarNotice(EditState& st, const std::string& text);
void TakeDownBarNotice(EditState& st);
// Every row again, and the terminal told to send every cell (Ctrl+L).
void RepaintAll(EditState& st);
// The window laid out again for the screen's size now (after a resize):
// the cursor keeps its line, fillers make up a taller window.
void LayOut(EditState& st);
// The view that shows the cursor's column (CursorColumn, pulled back to the
// end of the current line as the field will pull it).
void ShowCursorColumn(EditState& st);

// movement.cpp: the movement keys; each keeps the window invariant.
void MoveUp(EditState& st);
void MoveDown(EditState& st);
// Down without painting: true when the window moved down a line.
bool CursorDown(EditState& st);
void PageUp(EditState& st);
void PageDown(EditState& st);
void ToFirstWindow(EditState& st);
void ToLastWindow(EditState& st);

// commands.cpp: the line commands.
void OpenOrSplitLine(EditState& st);
void JoinNextLine(EditState& st);
void CutLine(EditState& st);
// Lines first..first+n-1 into the line buffer, out of the document.
void CutLines(EditState& st, int first, int n);
// The line buffer's lines before the cursor's line.
void PasteLine(EditState& st);
void ToggleComment(EditState& st);
// The ';' mark on each of lines first..last, as one change.
void ToggleComments(EditState& st, int first, int last);
// Line i's content becomes bytes (kept in the document); a filler becomes
// a line the user made. False after the too-large notice, nothing changed;
// with anyway (the text the user typed) it is kept past the pool instead.
bool SetContent(EditState& st, int i, std::string_view bytes,
                bool anyway = false);

// history.cpp: undo and redo. A change is bracketed by BeginChange (lines
// first..first+n-1 as they are) and EndChange (lines first..first+m-1 as
// the change left them); a refused command calls neither or CancelChange.
void BeginChange(EditState& st, int first, int n);
void EndChange(EditState& st, int m);
void CancelChange(EditState& st);
// The document is back as it was at the last BeginChange before arriving
// on the line: it counts as modified exactly when it did then.
void BackToArrival(EditState& st, bool modifiedOnArrival);
// Runs change, which raises 7 before it alters anything when the pool has
// no room; room is made by keeping only the bytes still in use and then by
// dropping the oldest undo steps (older than the one in use, `inUse`
// steps). False when there is still none.
bool WithRoom(EditState& st, const std::function<void()>& change, size_t inUse);
bool WithRoom(EditState& st, const std::function<void()>& change);
void Undo(EditState& st);
void Redo(EditState& st);
// Lines first..first+span-1 turned so that the first `turn` of them go
// after the rest, as one change (a block moved): the step holds no lines,
// so a move of any size can be undone.
void MoveLines(EditState& st, int first, int span, int turn);
// The changes between BeginGroup and EndGroup are one for undo and redo.
void BeginGroup(EditState& st);
void EndGroup(EditState& st);
// At entry: the document as loaded is clean unless it starts modified.
void ResetHistory(EditState& st);

// blocks.cpp: the block of marked lines.
bool MarkedRange(const EditState& st, int& first, int& last);
bool IsMarked(const EditState& st, int i);
// F3: marking begins at the cursor's line, or ends (the block stays).
void ToggleMarking(EditState& st);
// Shift+Up, Shift+Down: marking begins or goes on, the cursor moves.
void ShiftMark(EditState& st, bool down);
// A key other than Shift+Up or Shift+Down ends marking begun with them.
void EndShiftMarking(EditState& st);
// While marking: the block follows the cursor's line.
void FollowMark(EditState& st);
void DropMark(EditState& st);
// F5, F6, F8, and Ctrl+Y and Ins on a block; false when the key is no
// block command now (no block is marked: the line command then runs).
bool BlockCommand(EditState& st, int key);

// encoding.cpp: Alt+E, the document's encoding chosen: a document without
// changes is read again in it, an edited one is put in it (one change).
void ChooseEncoding(EditState& st);

// sections.cpp: the placement rule and the section list.
void PlaceOnLine(EditState& st, int line);
void PickSection(EditState& st);

// search.cpp: F7.
void SearchDocument(EditState& st);
// "Could not find the string" for the search text, the screen under it put
// back once it is answered.
void NotFoundNotice(const EditState& st);

// menu.cpp: F9, the list of every command; the key of the one chosen, 0
// when none was.
int CommandMenu(EditState& st);

// replace.cpp: F4.
void ReplaceInDocument(EditState& st);

// goto.cpp: places to go.
// Line `line` (past the end: the last), display column `column` when it is
// 1 or more, placed as a section jump places.
void GoToPlace(EditState& st, long line, long column);
// Alt+L: the line (and column) asked for.
void AskForLine(EditState& st);
// Ctrl+PgUp and Ctrl+PgDn: the previous or next section header line, by
// the header rule over the text as it is now; a beep when there is none.
void NextSection(EditState& st, bool down);
// Shift+F7: the next match of the last search after the cursor, the rest
// of its line first; the prompt when nothing was searched for yet.
void SearchAgain(EditState& st);

// leave.cpp: saving, leaving, refusals and failures.
// Saves the document (asking first when the file changed on disk); after it
// the file is what the document is clean against. A failure tells why and
// offers to save again, under another name (the document then carries it),
// or not: when leaving that leaves without saving (kDropped), else editing
// goes on.
enum class SaveResult { kSaved, kNotSaved, kDropped };
SaveResult SaveDocument(EditState& st, bool leaving);
// Ctrl+S: saves without leaving, the notice on the key bar.
void SaveInPlace(EditState& st);
// True when the editor is to return; false to go on editing.
bool LeaveEditor(EditState& st);
// The "Not enough memory for" NAME notice, with the screen under it put back.
void TooLargeNotice(const EditState& st);
// A beep and the notice why a line is not put in (message::kCantInsert),
// with the screen under it put back.
void LineNotice(const EditState& st, int code);
// Writes the emergency copy when the document holds unsaved changes
// (the line being typed included); returns its path, or empty.
std::string SaveEmergencyCopy(const EditState& st);
// The failure handler: a notice and return for 7, 9 and 14, else the
// fault report (which ends the program).
void EditFailure(const EditState& st, int number);

// preview.cpp: the " Changes " of the save question, the window listing
// what a save would change against the file as it is on disk now.
void ShowChanges(const EditState& st);
// The question before saving over a file another program changed, its
// " Changes " shown as often as asked; true for " Save anyway ".
bool SaveOverChange(const EditState& st);

// check.cpp: the check a save runs first. Before the document is saved to
// target: its check run on the bytes the save would write (nothing to do
// without a check, or when the file holds them already), then the
// changed-on-disk question again when the file changed meanwhile. True:
// the save goes on (the check passed, or the user saves anyway); false:
// editing goes on, at the line the check's output named when the user
// chose one.
bool CheckBeforeSave(EditState& st, const std::string& target);

// check_output.cpp: what a check wrote, made into rows for its window.
// Each row is code page 866 text at most width columns wide (a longer line
// goes on in the next rows), with the place its line names, if any.
struct OutputRow {
  std::string text;
  int line = 0, column = 0;
};
// The output's bytes read as UTF-8 when they are that, else in the
// encoding they tell, else in the document's; terminal escapes dropped,
// tabs to their stops, other control characters as blanks.
std::vector<OutputRow> OutputRows(std::string_view output,
                                  pc::Encoding document, int width);
// The place a line of output names: "NAME:LINE:" or "NAME:LINE:COLUMN:"
// (NAME not digits alone, so that a time is none), else "line LINE" in
// any case; column 0 when none is named. False when it names none.
bool NamedPlace(std::string_view text, int& line, int& column);

}  // namespace kv::edit
