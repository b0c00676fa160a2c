// Reading a file into a document: its bytes kept as read, a line for each
// line end, and the section headers collected in the same pass.
#include <algorithm>
#include <climits>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "document/document.h"
#include "platform/files/file.h"
#include "platform/process/errors.h"
#include "platform/text/text.h"

namespace kv {

namespace {

constexpr char kCtrlZ = 26;

// The end most lines have, for the lines the user adds: CR LF when none
// has an end (or on a tie with it), then LF, then CR.
LineEnd MostCommonEnd(const std::deque<LineRef>& lines) {
  size_t count[4] = {0, 0, 0, 0};
  for (const LineRef& r : lines) ++count[static_cast<int>(r.end)];
  const size_t crlf = count[static_cast<int>(LineEnd::kCrLf)];
  const size_t lf = count[static_cast<int>(LineEnd::kLf)];
  const size_t cr = count[static_cast<int>(LineEnd::kCr)];
  if (crlf >= lf && crlf >= cr) return LineEnd::kCrLf;
  return lf >= cr ? LineEnd::kLf : LineEnd::kCr;
}

// The places of byte c in d[at, at + 64), as bits.
#if defined(__x86_64__)
__attribute__((target("avx2"))) uint64_t Places64(const char* d, char c) {
  const __m256i want = _mm256_set1_epi8(c);
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
  const __m256i hi =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 32));
  return static_cast<uint32_t>(
             _mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, want))) |
         uint64_t{static_cast<uint32_t>(
             _mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, want)))}
             << 32;
}
#endif

// The lines of data[from, to): every LF ends one (with a CR right before
// it), or, when the text holds no LF, every CR. The end bytes are found 64
// at a time where the machine can, not one memchr a line.
std::deque<LineRef> SplitLines(std::string_view data, size_t from, size_t to) {
  const char* d = data.data();
  const bool crEnds = !std::memchr(d + from, '\n', to - from) &&
                      std::memchr(d + from, '\r', to - from);
  const char endByte = crEnds ? '\r' : '\n';
  std::deque<LineRef> lines;
  size_t at = from;  // where the next line begins
  auto ended = [&](size_t hit) {
    LineRef r;
    r.kind = LineKind::kRead;
    r.at = at;
    size_t end = hit;
    r.end = crEnds ? LineEnd::kCr : LineEnd::kLf;
    if (!crEnds && end > at && d[end - 1] == '\r') {
      r.end = LineEnd::kCrLf;
      --end;
    }
    if (end - at > UINT32_MAX) RaiseError(err::kOutOfMemory);
    r.size = static_cast<uint32_t>(end - at);
    lines.push_back(r);
    at = hit + 1;
  };
  size_t scan = from;
#if defined(__x86_64__)
  static const bool wide =
      (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  if (wide)
    for (; scan + 64 <= to; scan += 64)
      for (uint64_t m = Places64(d + scan, endByte); m; m &= m - 1)
        ended(scan + static_cast<size_t>(__builtin_ctzll(m)));
#endif
  while (scan < to) {
    const char* hit =
        static_cast<const char*>(std::memchr(d + scan, endByte, to - scan));
    if (!hit) break;
    ended(static_cast<size_t>(hit - d));
    scan = at;
  }
  if (at < to) {  // a last line without an end
    LineRef r;
    r.kind = LineKind::kRead;
    r.at = at;
    if (to - at > UINT32_MAX) RaiseError(err::kOutOfMemory);
    r.size = static_cast<uint32_t>(to - at);
    r.end = LineEnd::kNone;
    lines.push_back(r);
  }
  return lines;
}

// The line (index into lines, 0-based) that holds byte at.
size_t LineHolding(const std::deque<LineRef>& lines, uint64_t at) {
  auto it =
      std::upper_bound(lines.begin(), lines.end(), at,
                       [](uint64_t v, const LineRef& r) { return v < r.at; });
  return static_cast<size_t>(it - lines.begin()) - 1;
}

// The headers among lines 4 on: only lines holding "=== " are looked at.
void CollectSections(std::string_view data, const std::deque<LineRef>& lines,
                     pc::Encoding e, TextArray& sections) {
  // Entries from 1 on; with no header the array stays as the caller gave it.
  int k = 0;
  size_t from = lines.size() > 3 ? lines[3].at : data.size();
  const size_t to = lines.empty() ? 0 : lines.back().at + lines.back().size;
  while (from < to) {
    const size_t hit = FindBytes(data.substr(from, to - from), "=== ");
    if (hit == std::string_view::npos) break;
    const size_t i = LineHolding(lines, from + hit);
    const LineRef& r = lines[i];
    std::string_view name;
    if (HeaderName(data.substr(r.at, r.size), name)) {
      ++k;
      sections.RedimPreserve(k);
      // The name as the screen shows it: a tab as blanks, not its glyph.
      sections[k] = SectionEntry(pc::PictureOf(pc::DecodeChars(e, name), 40),
                                 static_cast<int>(i) + 1);
    }
    from = r.at + r.size + 1;
  }
  // A last section named like "End" marks the end of the file.
  if (EndsWithEndSection(sections, k)) sections.RedimPreserve(k - 1);
}

}  // namespace

FileCut CutFile(std::string_view data, pc::Encoding e) {
  // A byte-order mark is no text: line 1 begins after it. A Ctrl+Z ends
  // the text; it and what follows are kept as the file's tail.
  FileCut cut;
  cut.lead = pc::LeadingMarkSize(e, data);
  const void* z =
      std::memchr(data.data() + cut.lead, kCtrlZ, data.size() - cut.lead);
  cut.tailAt =
      z ? static_cast<size_t>(static_cast<const char*>(z) - data.data())
        : data.size();
  cut.lines = SplitLines(data, cut.lead, cut.tailAt);
  return cut;
}

void ReadDocument(const std::string& path, Document& doc, TextArray& sections) {
  pc::OpenInput(path, LONG_MAX);
  std::string data = pc::TakeInputBytes();
  pc::CloseChannel();
  const std::optional<pc::Encoding> readAs = doc.ReadAs();
  const pc::Encoding e = readAs ? *readAs : pc::RecognizeEncoding(data);
  FileCut cut = CutFile(data, e);
  CollectSections(data, cut.lines, e, sections);
  const LineEnd end = MostCommonEnd(cut.lines);
  doc.SetEncoding(e);
  doc.SetReadIn(e);
  doc.SetFile(std::move(data), std::move(cut.lines), cut.lead, cut.tailAt, end);
}

void NewDocument(Document& doc) {
  // The encoding an empty file would be read in; the ends of the system.
  const std::optional<pc::Encoding> readAs = doc.ReadAs();
  doc.SetEncoding(readAs ? *readAs : pc::RecognizeEncoding(std::string()));
  doc.SetReadIn(doc.Encoding());
  doc.SetFile(std::string(), std::deque<LineRef>(), 0, 0, LineEnd::kLf);
}

std::optional<pc::Encoding> EncodingToldBy(const std::string& path) {
  try {
    pc::OpenInput(path, LONG_MAX);
    const std::optional<pc::Encoding> told = pc::ToldEncoding(pc::InputData());
    pc::CloseChannel();
    return told;
  } catch (...) {
    FailureNumber();  // anything else passes
    if (pc::ChannelOpen()) pc::AbandonChannel();
    return std::nullopt;
  }
}

}  // namespace kv
