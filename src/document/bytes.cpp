// What a save writes, and a line's characters.
#include <algorithm>

#include "document/document.h"
#include "platform/file.h"
#include "platform/text.h"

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

std::string DocumentBytes(const Document& doc) {
  const int last = LastWritten(doc);
  std::string out;
  out.reserve(doc.FileSize() + doc.AddedSize() + 64);
  out.append(doc.Lead());
  const std::string_view documentEnd = EndBytes(doc.DocumentEnd());
  // The lines as read before the last one written go as the file's bytes
  // in one piece, each with its own end (none of them is the file's last
  // line, the only one that may have none).
  const int whole = std::min(doc.AsRead(), last) - 1;
  if (whole >= 1) {
    const char* from = doc.Content(1).data();
    const std::string_view end = doc.Content(whole);
    out.append(from, static_cast<size_t>(end.data() - from) + end.size() +
                         EndBytes(doc.End(whole)).size());
  }
  for (int i = std::max(whole, 0) + 1; i <= last; ++i) {
    const LineRef& r = doc.Ref(i);
    out.append(doc.ContentOf(r));
    // Only the last line may go without an end; a filler typed on, or one
    // before a written line, ends as the document's lines do.
    if (r.kind == LineKind::kFiller || (r.end == LineEnd::kNone && i < last))
      out.append(documentEnd);
    else
      out.append(EndBytes(r.end));
  }
  out.append(doc.Tail());
  return out;
}

void WriteDocument(const std::string& path, const Document& doc) {
  const std::string bytes = DocumentBytes(doc);
  // A file that already holds them keeps its inode and times.
  if (pc::SameBytesOnDisk(path, bytes)) return;
  pc::OpenOutput(path);
  pc::WriteBytes(bytes);
  pc::CloseChannel();
}

std::u32string LineChars(const Document& doc, int i) {
  return pc::DecodeChars(doc.Encoding(), doc.Content(i));
}

std::string LineText866(const Document& doc, int i) {
  return pc::Cp866Text(LineChars(doc, i));
}

}  // namespace kv
