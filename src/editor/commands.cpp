// The line commands: open, split and join lines, cut and paste a line, the
// comment mark. Each works on whole lines, their bytes as they are; a
// command that would grow the document past the memory pool is refused
// whole, so nothing is ever half done.
#include <functional>

#include "document/document.h"
#include "editor/edit_state.h"
#include "editor/editor.h"
#include "platform/console/console.h"
#include "platform/process/errors.h"
#include "platform/text/encoding.h"
#include "platform/text/text.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

std::vector<BufferedLine> LineBuffer;
pc::Encoding LineBufferEncoding = pc::Encoding::kCp866;

}  // namespace kv

namespace kv::edit {

namespace {

// Lines first..first+n-1 give way to the lines `make` gives, the document
// keeping at least H lines (fillers at the end); false after the too-large
// notice, nothing changed. make runs each time room is tried for, since
// making room moves the bytes lines point to.
using MakeLines = std::function<std::vector<LineRef>()>;
bool ReplaceLines(EditState& st, int first, int n, const MakeLines& make) {
  int count = 0;
  const bool done = WithRoom(st, [&] {
    const std::vector<LineRef> refs = make();
    count =
        std::max(st.LineCount - n + static_cast<int>(refs.size()), TextRows());
    st.lines.Replace(first, n, refs);
    st.lines.Resize(count);
  });
  if (!done) {
    TooLargeNotice(st);
    return false;
  }
  st.LineCount = count;
  return true;
}

// A line the user opened: empty, with the document's end.
LineRef OpenedLine(const EditState& st) {
  LineRef r;
  r.kind = LineKind::kNew;
  r.end = st.lines.DocumentEnd();
  return r;
}

// The window follows a line removed above or at the cursor so that the
// cursor keeps its line number.
void FollowRemoval(EditState& st) {
  if (st.LineCount < st.BottomLine) {
    --st.TopLine;
    --st.BottomLine;
    if (st.CursorRow < TextRows()) ++st.CursorRow;
  }
}

// The byte offset in line i of the character under the cursor.
size_t CursorByte(const EditState& st, int i, size_t& charIndex) {
  const std::u32string chars = LineChars(st.lines, i);
  charIndex = pc::CharAtColumn(chars, std::max(CursorColumn, 1) - 1);
  return pc::ByteOffsetOf(st.lines.Encoding(), st.lines.Content(i), charIndex);
}

}  // namespace

bool SetContent(EditState& st, int i, std::string_view bytes, bool anyway) {
  const LineRef r = st.lines.Ref(i);
  const LineKind kind = r.kind == LineKind::kFiller ? LineKind::kNew : r.kind;
  const LineEnd end =
      r.kind == LineKind::kFiller ? st.lines.DocumentEnd() : r.end;
  if (WithRoom(st,
               [&] { st.lines.SetRef(i, st.lines.Store(bytes, end, kind)); }))
    return true;
  if (anyway) {
    st.lines.SetRef(i, st.lines.Store(bytes, end, kind, true));
    return true;
  }
  TooLargeNotice(st);
  return false;
}

void OpenOrSplitLine(EditState& st) {
  const int line = CurrentLine(st);
  size_t at = 0;
  const size_t byte = CursorByte(st, line, at);
  const size_t length = LineChars(st.lines, line).size();
  BeginChange(st, line, 1);
  const bool done = ReplaceLines(st, line, 1, [&]() -> std::vector<LineRef> {
    const LineRef whole = st.lines.Ref(line);
    if (at == 0) return {OpenedLine(st), whole};       // open a line above
    if (at >= length) return {whole, OpenedLine(st)};  // open one below
    // Split at the cursor: both halves keep the line's end.
    LineRef head = whole, tail = whole;
    head.size = static_cast<uint32_t>(byte);
    tail.at += byte;
    tail.size -= static_cast<uint32_t>(byte);
    if (head.kind == LineKind::kFiller) head.kind = LineKind::kNew;
    tail.kind = LineKind::kNew;
    return {head, tail};
  });
  if (!done) return CancelChange(st);
  CursorColumn = 1;
  CursorDown(st);
  EndChange(st, 2);
  MarkModified(st);
  ShowCursorColumn(st);
  Redraw(st);
}

void JoinNextLine(EditState& st) {
  const int line = CurrentLine(st);
  if (line >= st.LineCount) return;  // the last line: nothing to join
  const std::string_view head = st.lines.Content(line);
  const LineRef next = st.lines.Ref(line + 1);
  BeginChange(st, line, 2);
  if (head.empty() || (next.kind == LineKind::kFiller && next.size == 0)) {
    // Del on an empty line removes it, the next line staying as it was;
    // an empty filler after the line just goes.
    const int gone = head.empty() ? line : line + 1;
    if (!ReplaceLines(st, gone, 1, [] { return std::vector<LineRef>(); }))
      return CancelChange(st);
  } else {
    // The joined line ends as the second did: only the end between them
    // goes.
    std::string joined(head);
    joined.append(st.lines.Content(line + 1));
    const LineKind kind = st.lines.Kind(line) == LineKind::kFiller
                              ? LineKind::kNew
                              : st.lines.Kind(line);
    const LineEnd end =
        next.kind == LineKind::kFiller ? st.lines.DocumentEnd() : next.end;
    if (!ReplaceLines(st, line, 2, [&]() -> std::vector<LineRef> {
          return {st.lines.Store(joined, end, kind)};
        }))
      return CancelChange(st);
  }
  FollowRemoval(st);
  EndChange(st, 1);
  MarkModified(st);
  Redraw(st);
}

void CutLines(EditState& st, int first, int n) {
  LineBuffer.clear();
  for (int i = first; i < first + n; ++i)
    LineBuffer.push_back(
        {std::string(st.lines.Content(i)), st.lines.Kind(i) == LineKind::kFiller
                                               ? LineEnd::kNone
                                               : st.lines.End(i)});
  LineBufferEncoding = st.lines.Encoding();
  BeginChange(st, first, n);
  if (!ReplaceLines(st, first, n, [] { return std::vector<LineRef>(); }))
    return CancelChange(st);
  // The window follows so that the cursor keeps its line number.
  for (int k = 0; k < n; ++k) FollowRemoval(st);
  EndChange(st, 0);
  MarkModified(st);
  Redraw(st);
}

void CutLine(EditState& st) { CutLines(st, CurrentLine(st), 1); }

void PasteLine(EditState& st) {
  const int line = CurrentLine(st);
  const pc::Encoding encoding = st.lines.Encoding();
  const LineEnd documentEnd = st.lines.DocumentEnd();
  const bool crEnds = documentEnd == LineEnd::kCr;
  // An empty buffer puts an empty line.
  std::vector<BufferedLine> lines = LineBuffer;
  if (lines.empty()) lines.push_back(BufferedLine());
  for (BufferedLine& l : lines) {
    if (LineBufferEncoding != encoding) {
      // Lines from a document in another encoding: their characters in this
      // one, or they are not put in, so that none of them is lost.
      const std::u32string chars = pc::DecodeChars(LineBufferEncoding, l.bytes);
      l.bytes.clear();
      if (!pc::EncodeChars(encoding, chars, l.bytes))
        return LineNotice(st, message::kCantInsert);
    }
    // In a document whose lines end by lone CRs a CR inside a line would
    // end it: no form of the line reads back.
    if (crEnds && l.bytes.find('\r') != std::string::npos) {
      pc::Beep();
      return;
    }
    // An end of the other kind would not end the line here: it takes this
    // document's.
    if (l.end == LineEnd::kNone || (l.end == LineEnd::kCr) != crEnds)
      l.end = documentEnd;
  }
  BeginChange(st, line, 0);
  if (!ReplaceLines(st, line, 0, [&] {
        std::vector<LineRef> refs;
        for (const BufferedLine& l : lines)
          refs.push_back(st.lines.Store(l.bytes, l.end, LineKind::kNew));
        return refs;
      }))
    return CancelChange(st);
  CursorColumn = 1;
  EndChange(st, static_cast<int>(lines.size()));
  MarkModified(st);
  ShowCursorColumn(st);
  Redraw(st);
}

void ToggleComments(EditState& st, int first, int last) {
  // The mark's ';' is the same byte in every encoding.
  BeginChange(st, first, last - first + 1);
  for (int i = first; i <= last; ++i) {
    const std::string_view content = st.lines.Content(i);
    const std::string toggled = !content.empty() && content[0] == ';'
                                    ? std::string(content.substr(1))
                                    : ";" + std::string(content);
    if (!SetContent(st, i, toggled)) {
      // Nothing half done: the lines toggled so far go back.
      for (int k = first; k < i; ++k)
        st.lines.SetRef(k, st.history.pending.before[k - first]);
      Redraw(st);
      return CancelChange(st);
    }
  }
  EndChange(st, last - first + 1);
  for (int i = std::max(first, st.TopLine); i <= std::min(last, st.BottomLine);
       ++i)
    PaintLine(st, i - st.TopLine + 2, i);
  MarkModified(st);
}

void ToggleComment(EditState& st) {
  ToggleComments(st, CurrentLine(st), CurrentLine(st));
}

}  // namespace kv::edit
