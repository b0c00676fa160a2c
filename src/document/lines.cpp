// What a line was read from and what is written for it: the loaded form of
// a line's bytes, the hidden rest of a line longer than the window, and the
// document's bytes as a save writes them.
#include <algorithm>
#include <cstring>

#include "document/document.h"
#include "platform/errors.h"

namespace kv {

namespace {

constexpr size_t kLineWidth = 80;

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(' ') == std::string::npos;
}

std::string_view TrimmedView(const std::string& text) {
  size_t last = text.find_last_not_of(' ');
  return std::string_view(text).substr(
      0, last == std::string::npos ? 0 : last + 1);
}

// The line's bytes without its end.
std::string_view ContentOf(std::string_view bytes, const LineOrigin& o) {
  return bytes.substr(0, bytes.size() - o.endSize);
}

// The text's last byte other than NUL is a LF.
bool EndsInLf(std::string_view text) {
  size_t last = text.find_last_not_of('\0');
  return last != std::string_view::npos && text[last] == '\n';
}

}  // namespace

void LoadedLineInto(std::string_view content, std::string& line) {
  if (std::memchr(content.data(), '\0', content.size())) {
    std::string kept;
    for (char c : content)
      if (c != '\0' && kept.size() < kLineWidth) kept += c;
    line.assign(kept);
  } else {
    line.assign(content.substr(0, kLineWidth));
  }
  line.resize(kLineWidth, ' ');
  if (line.find('\t') != std::string::npos) line = ExpandTabsVC(line);
}

bool IsLoadedForm(std::string_view content, const std::string& line) {
  if (line.size() != kLineWidth) return false;
  if (std::memchr(content.data(), '\0', content.size())) {
    std::string loaded;
    LoadedLineInto(content, loaded);
    return loaded == line;
  }
  // The loader's steps without building the line: the first 80 bytes, each
  // tab as eight blanks, cut at column 80, blanks after.
  static const std::string kBlanks(kLineWidth, ' ');
  const char* d = content.data();
  const size_t limit = std::min<size_t>(content.size(), kLineWidth);
  size_t pos = 0;
  size_t col = 0;
  while (pos < limit && col < kLineWidth) {
    const void* tab = std::memchr(d + pos, '\t', limit - pos);
    size_t stop =
        tab ? static_cast<size_t>(static_cast<const char*>(tab) - d) : limit;
    size_t n = std::min(stop - pos, kLineWidth - col);
    if (std::memcmp(line.data() + col, d + pos, n) != 0) return false;
    col += n;
    pos = stop;
    if (tab && col < kLineWidth) {
      n = std::min<size_t>(8, kLineWidth - col);
      if (std::memcmp(line.data() + col, kBlanks.data(), n) != 0) return false;
      col += n;
      ++pos;
    }
  }
  return std::memcmp(line.data() + col, kBlanks.data(), kLineWidth - col) == 0;
}

void LoadedLineInto(pc::Encoding e, std::string_view content,
                    std::string& line) {
  if (e == pc::Encoding::kCp866 || pc::IsAscii(content))
    return LoadedLineInto(content, line);
  thread_local std::string text;
  pc::DecodeInto(e, content, text);
  LoadedLineInto(text, line);
}

bool IsLoadedForm(pc::Encoding e, std::string_view content,
                  const std::string& line) {
  if (e == pc::Encoding::kCp866 || pc::IsAscii(content))
    return IsLoadedForm(content, line);
  // Without tabs the loaded form is the characters, cut and padded.
  if (!std::memchr(content.data(), '\t', content.size()))
    return line.size() == kLineWidth && pc::DecodesTo(e, content, line);
  // The decoded text has no NULs: the loader's steps without them.
  thread_local std::string text;
  pc::DecodeInto(e, content, text);
  return IsLoadedForm(text, line);
}

// The rest from i on (column col) when it holds more than blanks, tabs and
// NULs, which alone past column 80 are trailing blanks.
static bool RestPast(std::string_view content, size_t i, int col,
                     size_t& restAt, int& tailCols) {
  for (size_t j = i; j < content.size(); ++j) {
    char c = content[j];
    if (c != ' ' && c != '\t' && c != '\0') {
      restAt = i;
      tailCols = static_cast<int>(kLineWidth) - col;
      return true;
    }
  }
  return false;
}

bool FindHiddenRest(pc::Encoding e, std::string_view content, size_t& restAt,
                    int& tailCols) {
  if (e != pc::Encoding::kUtf8)
    return FindHiddenRest(content, restAt, tailCols);
  if (content.size() <= kLineWidth &&
      !std::memchr(content.data(), '\t', content.size()))
    return false;
  // As below, a character (of one to four bytes) a column.
  int col = 0;
  size_t i = 0;
  while (i < content.size()) {
    char c = content[i];
    if (c == '\0') {
      ++i;
      continue;
    }
    int width = c == '\t' ? 8 : 1;
    if (col + width > static_cast<int>(kLineWidth)) break;
    col += width;
    i += pc::CharSizeAt(e, content, i);
  }
  return RestPast(content, i, col, restAt, tailCols);
}

bool HoldsPlaceholder(const TextArray& lines, int i) {
  return lines.Encoding() != pc::Encoding::kCp866 &&
         lines[i].find(static_cast<char>(pc::kPlaceholder)) !=
             std::string::npos;
}

bool FindHiddenRest(std::string_view content, size_t& restAt, int& tailCols) {
  if (content.size() <= kLineWidth &&
      !std::memchr(content.data(), '\t', content.size()))
    return false;
  int col = 0;
  size_t i = 0;
  for (; i < content.size(); ++i) {
    char c = content[i];
    if (c == '\0') continue;
    int width = c == '\t' ? 8 : 1;
    if (col + width > static_cast<int>(kLineWidth)) break;
    col += width;
  }
  return RestPast(content, i, col, restAt, tailCols);
}

bool IsLongLine(const TextArray& lines, int i) {
  const LineOrigin& o = lines.Origin(i);
  std::string_view bytes = lines.Bytes(i);
  if (bytes.empty()) return false;
  std::string_view content = ContentOf(bytes, o);
  size_t restAt = 0;
  int tailCols = 0;
  const pc::Encoding e = lines.Encoding();
  return FindHiddenRest(e, content, restAt, tailCols) &&
         IsLoadedForm(e, content, lines[i]);
}

std::string WithHiddenRest(const TextArray& lines, int i, std::string visible) {
  std::string_view bytes = lines.Bytes(i);
  std::string_view content = ContentOf(bytes, lines.Origin(i));
  size_t restAt = 0;
  int tailCols = 0;
  const pc::Encoding e = lines.Encoding();
  if (!FindHiddenRest(e, content, restAt, tailCols))
    RaiseError(err::kIllegalFunctionCall);
  // A tab that begins inside the window and ends past it is edited text
  // like the blanks it shows: its other blanks go before the rest, which
  // so keeps its columns after the visible part.
  std::string rebuilt = pc::Encode(e, visible);
  if (tailCols > 0) {
    rebuilt.append(8 - tailCols, ' ');
    ++restAt;
  }
  rebuilt.append(bytes.substr(restAt));
  return rebuilt;
}

void ReplaceVisiblePart(TextArray& lines, int i, std::string visible) {
  std::string rebuilt = WithHiddenRest(lines, i, std::move(visible));
  LineOrigin now = lines.Origin(i);
  now.size = static_cast<uint32_t>(rebuilt.size());
  now.at = lines.AddSource(rebuilt);
  lines.SetOrigin(i, now);
  LoadedLineInto(lines.Encoding(),
                 std::string_view(rebuilt).substr(0, now.size - now.endSize),
                 lines[i]);
}

bool HoldsLoneCr(std::string_view text) {
  for (size_t i = text.find('\r'); i != std::string_view::npos;
       i = text.find('\r', i + 1)) {
    size_t before =
        i == 0 ? std::string_view::npos : text.find_last_not_of('\0', i - 1);
    if (before == std::string_view::npos || text[before] != '\n') return true;
  }
  return false;
}

std::string_view WrittenText(std::string_view bytes, uint32_t endSize,
                             const std::string& line) {
  if (!bytes.empty()) {
    std::string_view content = bytes.substr(0, bytes.size() - endSize);
    if (IsLoadedForm(content, line)) return content;
  }
  return TrimmedView(line);
}

std::string_view WrittenText(pc::Encoding e, std::string_view bytes,
                             uint32_t endSize, const std::string& line,
                             std::string& scratch) {
  if (e == pc::Encoding::kCp866) return WrittenText(bytes, endSize, line);
  if (!bytes.empty()) {
    std::string_view content = bytes.substr(0, bytes.size() - endSize);
    if (IsLoadedForm(e, content, line)) return content;
  }
  pc::EncodeInto(e, TrimmedView(line), scratch);
  return scratch;
}

std::string DocumentBytes(const TextArray& lines) {
  // Fillers at the end that nobody typed on are not part of the file.
  int last = lines.UBound();
  while (last >= 1 && lines.Origin(last).kind == LineKind::kFiller &&
         IsBlank(lines[last]))
    --last;
  std::string out(lines.Lead());
  std::string_view tail = lines.Tail();
  out.reserve(lines.SourceSize() + 64);
  const std::string_view documentEnd = lines.LineEnd();
  // By the CR rules a LF is an ordinary byte unless a CR takes it, and so
  // is a CR right after one: where lines met anew these need a byte more.
  const bool crRules = documentEnd != "\n";
  bool loneCr = false;  // the end written last is a CR without its LF
  const pc::Encoding e = lines.Encoding();
  std::string scratch;
  for (int i = 1; i <= last; ++i) {
    const LineOrigin& o = lines.Origin(i);
    std::string_view bytes = lines.Bytes(i);
    std::string_view text = WrittenText(e, bytes, o.endSize, lines[i], scratch);
    std::string_view end =
        bytes.empty() ? documentEnd : bytes.substr(bytes.size() - o.endSize);
    // Only the last line may go without an end.
    if (end.empty() && i < last) end = documentEnd;
    if (crRules) {
      // That CR would take the LF this line begins with.
      size_t first = text.find_first_not_of('\0');
      if (loneCr && first != std::string_view::npos && text[first] == '\n')
        out += '\n';
      loneCr = !end.empty() && end.back() != '\n';
    }
    out.append(text);
    // A blank keeps the end's CR from following the text's last LF; the
    // loaded line pads with blanks anyway.
    if (crRules && !end.empty() && EndsInLf(text)) out += ' ';
    out.append(end);
  }
  // With no CR left the file would be read by LF ends: the last line ends
  // as the document's lines do.
  if (crRules && out.find('\r') == std::string::npos &&
      out.find('\n') != std::string::npos) {
    if (EndsInLf(out)) out += ' ';
    out.append(documentEnd);
  }
  out.append(tail);
  return out;
}

}  // namespace kv
