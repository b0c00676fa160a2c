// The line commands: open, split and join lines, cut and paste a line, the
// comment mark. A command that would grow the document checks first and is
// refused whole, so nothing is ever half done.
#include "document/document.h"
#include "editor/edit_state.h"
#include "editor/editor.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

std::string LineBuffer(80, ' ');
std::string LineBufferBytes;
uint32_t LineBufferEndSize = 0;

}  // namespace kv

namespace kv::edit {

namespace {

// Adds a blank last line; false (after the too-large notice) when the
// document may not grow or the pool has no room, the document unchanged.
bool GrowByOne(EditState& st) {
  if (st.LineCount >= kMaxLines) {
    TooLargeNotice(st);
    return false;
  }
  if (!GrowLines(st, st.LineCount + 1)) {
    TooLargeNotice(st);
    return false;
  }
  ++st.LineCount;
  return true;
}

// Moves lines from..LineCount-1 one place down, the last first; line
// `from` is then free to be overwritten.
void ShiftDown(EditState& st, int from) {
  for (int i = st.LineCount; i > from; --i) st.lines.Swap(i, i - 1);
}

// Line i becomes a blank line the user opened: it is written, with the
// document's line end.
void OpenBlankLine(EditState& st, int i) {
  st.lines[i] = BlankLine();
  LineOrigin opened;
  opened.kind = LineKind::kNew;
  st.lines.SetOrigin(i, opened);
}

// Removes line `at`: the lines below move up, the last becomes blank, the
// document shrinks by one but never below the window, and the window
// follows so the cursor keeps its line number.
void RemoveLine(EditState& st, int at) {
  for (int i = at; i < st.LineCount; ++i) st.lines.Swap(i, i + 1);
  // At H lines the last becomes a filler, written only when typed on.
  st.lines[st.LineCount] = BlankLine();
  st.lines.SetOrigin(st.LineCount, LineOrigin());
  if (st.LineCount > TextRows()) --st.LineCount;
  if (st.LineCount < st.BottomLine) {
    --st.TopLine;
    --st.BottomLine;
    if (st.CursorRow < TextRows()) ++st.CursorRow;
  }
  st.lines.RedimPreserve(st.LineCount);
}

}  // namespace

void OpenOrSplitLine(EditState& st) {
  const int c = CursorColumn;
  const int line = CurrentLine(st);
  // A long line fills the field: its blanks before the hidden rest count.
  const int length = IsLongLine(st.lines, line)
                         ? 80
                         : static_cast<int>(TrimRight(st.lines[line]).size());
  // A CR right after a LF stays in the line only with it: a split between
  // them has no bytes that read back.
  if (c > 1 && c != length + 1 && c != 80 && st.lines[line][c - 1] == '\r') {
    pc::Beep();
    return;
  }
  BeginChange(st, line, 1);
  if (!GrowByOne(st)) return CancelChange(st);
  if (c == 1) {  // open a line above
    ShiftDown(st, line);
    OpenBlankLine(st, line);
  } else if (c == length + 1 || c == 80) {  // open a line below
    ShiftDown(st, line + 1);
    OpenBlankLine(st, line + 1);
  } else {  // split at the cursor
    ShiftDown(st, line + 1);
    const std::string whole = st.lines[line];
    // Both halves keep the line's end; the second takes a hidden rest.
    st.lines.SetOrigin(line + 1, st.lines.Origin(line));
    if (IsLongLine(st.lines, line)) {
      st.lines[line + 1] = whole;
      ReplaceVisiblePart(st.lines, line + 1, whole.substr(c - 1));
      // The first half may show just what the long line showed (blanks
      // went to the second): it gets bytes of its own, so that it is not
      // taken for the line as read.
      LineOrigin head = st.lines.Origin(line);
      std::string bytes = TrimRight(whole.substr(0, c - 1));
      // The end's CR right after a LF the half ends in would not end it:
      // a blank between, which the loaded line shows anyway.
      if (!bytes.empty() && bytes.back() == '\n' && head.endSize > 0)
        bytes += ' ';
      bytes += st.lines.Bytes(line).substr(head.size - head.endSize);
      head.size = static_cast<uint32_t>(bytes.size());
      head.at = st.lines.AddSource(bytes);
      st.lines.SetOrigin(line, head);
    } else {
      st.lines[line + 1] = PadLine(whole.substr(c - 1));
    }
    st.lines[line] = PadLine(whole.substr(0, c - 1));
  }
  CursorColumn = 1;
  CursorDown(st);
  EndChange(st, 2);
  MarkModified(st);
  Redraw(st);
}

void JoinNextLine(EditState& st) {
  const int line = CurrentLine(st);
  if (line >= st.LineCount) return;  // the last line: nothing to join
  // A long line whose deletion pulled its rest into view reaches the
  // cursor: a join would drop text, and is refused like one too long.
  if (IsLongLine(st.lines, line) ||
      TrimRight(st.lines[line]).size() > size_t(CursorColumn - 1) ||
      (CursorColumn > 1 && IsLongLine(st.lines, line + 1))) {
    pc::Beep();
    return;
  }
  if (CursorColumn == 1 && st.lines.Origin(line + 1).kind == LineKind::kRead) {
    // Del on an empty line removes it; the next line stays as it was read.
    BeginChange(st, line, 2);
    RemoveLine(st, line);
    EndChange(st, 1);
    MarkModified(st);
    Redraw(st);
    return;
  }
  const std::string head = st.lines[line].substr(0, CursorColumn - 1);
  const std::string next = TrimRight(st.lines[line + 1]);
  if (head.size() + next.size() > 80) {
    pc::Beep();
    return;
  }
  BeginChange(st, line, 2);
  st.lines[line] = PadLine(head + next);
  RemoveLine(st, line + 1);
  EndChange(st, 1);
  MarkModified(st);
  Redraw(st);
}

void CutLine(EditState& st) {
  const int line = CurrentLine(st);
  LineBuffer = st.lines[line];
  LineBufferBytes.assign(st.lines.Bytes(line));
  LineBufferEndSize = st.lines.Origin(line).endSize;
  BeginChange(st, line, 1);
  RemoveLine(st, line);
  EndChange(st, 0);
  MarkModified(st);
  Redraw(st);
}

void PasteLine(EditState& st) {
  const int line = CurrentLine(st);
  const std::string text = PadLine(LineBuffer);
  std::string bytes = LineBufferBytes;
  uint32_t endSize = LineBufferEndSize;
  const std::string& documentEnd = st.lines.LineEnd();
  const bool lfEnds = documentEnd == "\n";
  // A line from a document of the other kind: its end would not end it
  // here, so it takes this document's.
  std::string_view own = std::string_view(bytes).substr(bytes.size() - endSize);
  if (!own.empty() && (own == "\n") != lfEnds) {
    bytes.resize(bytes.size() - endSize);
    bytes += documentEnd;
    endSize = static_cast<uint32_t>(documentEnd.size());
  }
  // By LF ends a LF inside the line would end it and a CR would turn the
  // file to the CR rules: no form of the line reads back.
  if (lfEnds && WrittenText(bytes, endSize, text).find_first_of("\r\n") !=
                    std::string_view::npos) {
    pc::Beep();
    return;
  }
  BeginChange(st, line, 0);
  if (!GrowByOne(st)) return CancelChange(st);
  CursorColumn = 1;
  ShiftDown(st, line);
  st.lines[line] = text;
  LineOrigin put;
  put.kind = LineKind::kNew;
  if (!bytes.empty()) {
    put.at = st.lines.AddSource(bytes);
    put.size = static_cast<uint32_t>(bytes.size());
    put.endSize = endSize;
    put.kind = LineKind::kRead;
  }
  st.lines.SetOrigin(line, put);
  EndChange(st, 1);
  MarkModified(st);
  Redraw(st);
}

void ToggleComment(EditState& st) {
  const int line = CurrentLine(st);
  BeginChange(st, line, 1);
  std::string& l = st.lines[line];
  if (IsLongLine(st.lines, line)) {
    // The character pushed out of column 80 goes to the hidden rest.
    ReplaceVisiblePart(st.lines, line, l[0] == ';' ? l.substr(1) : ";" + l);
  } else {
    l = l[0] == ';' ? l.substr(1) + " " : ";" + l.substr(0, 79);
  }
  EndChange(st, 1);
  PaintLine(st, st.CursorRow + 1, line);
  MarkModified(st);
}

}  // namespace kv::edit
