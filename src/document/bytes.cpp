// What a save writes, and a line's characters.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "document/document.h"
#include "platform/files/file.h"
#include "platform/text/text.h"

namespace kv {

namespace {

// The last line a save writes: fillers at the end that nobody typed on are
// not part of the file.
int LastWritten(const Document& doc) {
  int last = doc.UBound();
  while (last >= 1 && doc.Kind(last) == LineKind::kFiller &&
         doc.Ref(last).size == 0)
    --last;
  return last;
}

}  // namespace

namespace {

// What a save writes, in pieces: the lead, then each stretch of lines whose
// contents and ends stand in the file's bytes as the save writes them (the
// lines as read, mostly) as those bytes, the other lines built in `rest`,
// then the tail. A line's end counts as the file's when the bytes after
// its content are that end: a line given another end of the same length
// is built.
std::vector<std::string_view> Pieces(const Document& doc, std::string& rest) {
  const int last = LastWritten(doc);
  const std::string_view file = doc.FileBytes();
  const std::string_view documentEnd = EndBytes(doc.DocumentEnd());
  // Each piece as where it lies: in the file's bytes, or in rest (which
  // grows meanwhile, so its views are taken at the end).
  struct Span {
    bool inFile;
    size_t at, size;
  };
  std::vector<Span> spans;
  auto add = [&](bool inFile, size_t at, size_t size) {
    if (size == 0) return;
    if (!spans.empty() && spans.back().inFile == inFile &&
        spans.back().at + spans.back().size == at)
      spans.back().size += size;
    else
      spans.push_back({inFile, at, size});
  };
  rest.clear();
  for (int i = 1; i <= last;) {
    std::string_view run;
    const int j = doc.Stretch(i, last, SIZE_MAX / 2, run);
    // The lines of the stretch that the file holds with their ends: those
    // as read before the file's last line surely, the others looked at.
    int k = i - 1;
    size_t end = 0;  // in file, past line k's end
    const int sure = std::min(j, doc.AsRead() - 1);
    if (sure >= i) {
      const LineRef& r = doc.Ref(sure);
      k = sure;
      end = r.at + r.size + EndBytes(r.end).size();
    }
    for (int m = k + 1; m <= j; ++m) {
      const LineRef& r = doc.Ref(m);
      if (r.kind == LineKind::kFiller || r.end == LineEnd::kNone ||
          (r.at & kAddedBit))
        break;
      const std::string_view e = EndBytes(r.end);
      const size_t after = r.at + r.size;
      if (file.substr(std::min<size_t>(after, file.size()), e.size()) != e)
        break;
      k = m;
      end = after + e.size();
    }
    if (k >= i) {
      add(true, doc.Ref(i).at, end - doc.Ref(i).at);
      i = k + 1;
      continue;
    }
    const LineRef& r = doc.Ref(i);
    const size_t from = rest.size();
    rest.append(doc.ContentOf(r));
    // Only the last line may go without an end; a filler typed on, or one
    // before a written line, ends as the document's lines do.
    if (r.kind == LineKind::kFiller || (r.end == LineEnd::kNone && i < last))
      rest.append(documentEnd);
    else
      rest.append(EndBytes(r.end));
    add(false, from, rest.size() - from);
    ++i;
  }
  std::vector<std::string_view> pieces{doc.Lead()};
  for (const Span& sp : spans)
    pieces.push_back(
        (sp.inFile ? file : std::string_view(rest)).substr(sp.at, sp.size));
  pieces.push_back(doc.Tail());
  return pieces;
}

}  // namespace

std::string DocumentBytes(const Document& doc) {
  std::string rest;
  const std::vector<std::string_view> pieces = Pieces(doc, rest);
  std::string out;
  size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  out.reserve(size);
  for (std::string_view piece : pieces) out.append(piece);
  return out;
}

void WriteDocument(const std::string& path, const Document& doc) {
  // The file's own bytes are written from where they are kept: the save
  // adds only the lines built anew.
  std::string rest;
  const std::vector<std::string_view> pieces = Pieces(doc, rest);
  // A file that already holds them keeps its inode and times.
  if (pc::SameBytesOnDisk(path, pieces)) return;
  pc::OpenOutput(path);
  for (std::string_view piece : pieces) pc::WriteBytes(piece);
  pc::CloseChannel();
}

std::u32string LineChars(const Document& doc, int i) {
  return pc::DecodeChars(doc.Encoding(), doc.Content(i));
}

std::string LineText866(const Document& doc, int i) {
  return pc::Cp866Text(LineChars(doc, i));
}

}  // namespace kv
