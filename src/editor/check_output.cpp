// What a save's check wrote, as the rows of its window: decoded in the
// encoding it is in (not necessarily the document's), cleaned of terminal
// escapes, wrapped, each row with the place its line names.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/edit_state.h"
#include "platform/encoding.h"
#include "platform/text.h"

namespace kv::edit {

namespace {

constexpr long long kFarthest = 999999999;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits at s[at], as a number (0 when none); at moves past them.
long long Number(std::string_view s, size_t& at) {
  long long n = 0;
  while (at < s.size() && IsDigit(s[at])) {
    if (n <= kFarthest) n = n * 10 + (s[at] - '0');
    ++at;
  }
  return n > kFarthest ? kFarthest : n;
}

// Terminal escapes (colours, a title) out of a line: CSI sequences to
// their final byte, OSC strings to BEL or ST, any other ESC with the byte
// after it.
std::string WithoutEscapes(std::string_view line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\x1b') {
      out += line[i];
      continue;
    }
    if (i + 1 >= line.size()) break;
    const char kind = line[++i];
    if (kind == '[') {
      while (++i < line.size() && !(line[i] >= '@' && line[i] <= '~')) {
      }
    } else if (kind == ']') {
      while (
          ++i < line.size() && line[i] != '\a' &&
          !(line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '\\')) {
      }
      if (i < line.size() && line[i] == '\x1b') ++i;
    }
  }
  return out;
}

// One line's bytes as code page 866 text: what a carriage return wrote
// over is gone, tabs become blanks to their stops, other control
// characters blanks.
std::string LineText(std::string_view bytes, pc::Encoding e) {
  std::string line = WithoutEscapes(bytes);
  while (!line.empty() && line.back() == '\r') line.pop_back();
  if (size_t cr = line.rfind('\r'); cr != std::string::npos)
    line.erase(0, cr + 1);
  std::string text;
  for (char32_t c : pc::DecodeChars(e, line)) {
    if (c == U'\t') {
      text.append(8 - text.size() % 8, ' ');
    } else if (c < 32 || c == 127) {
      text += ' ';
    } else {
      text += static_cast<char>(pc::Cp866Of(c));
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

bool NamedPlace(std::string_view s, int& line, int& column) {
  line = column = 0;
  for (size_t colon = s.find(':'); colon != std::string_view::npos;
       colon = s.find(':', colon + 1)) {
    size_t at = colon + 1;
    const long long n = Number(s, at);
    if (n == 0 || at >= s.size() || s[at] != ':') continue;
    const size_t blank = s.find_last_of(" \t", colon);
    const size_t start = blank == std::string_view::npos ? 0 : blank + 1;
    const std::string_view name = s.substr(start, colon - start);
    if (name.find_first_not_of("0123456789") == std::string_view::npos)
      continue;
    line = static_cast<int>(n);
    size_t next = at + 1;
    const long long c = Number(s, next);
    if (c > 0 && next < s.size() && s[next] == ':')
      column = static_cast<int>(c);
    return true;
  }
  std::string lower(s);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (size_t at = lower.find("line"); at != std::string::npos;
       at = lower.find("line", at + 1)) {
    if (at > 0 && ((lower[at - 1] >= 'a' && lower[at - 1] <= 'z') ||
                   IsDigit(lower[at - 1])))
      continue;
    size_t k = at + 4;
    const size_t blanks = k;
    while (k < lower.size() && lower[k] == ' ') ++k;
    if (k == blanks) continue;
    const long long n = Number(lower, k);
    if (n == 0) continue;
    line = static_cast<int>(n);
    return true;
  }
  return false;
}

std::vector<OutputRow> OutputRows(std::string_view output,
                                  pc::Encoding document, int width) {
  pc::Encoding e = document;
  if (pc::IsUtf8(output))
    e = pc::Encoding::kUtf8;
  else if (std::optional<pc::Encoding> told = pc::ToldEncoding(output))
    e = *told;
  std::vector<OutputRow> rows;
  size_t kept = 0;  // rows up to the last line that is not blank
  for (size_t at = 0; at < output.size();) {
    size_t end = output.find('\n', at);
    if (end == std::string_view::npos) end = output.size();
    const std::string text = LineText(output.substr(at, end - at), e);
    at = end + 1;
    OutputRow row;
    NamedPlace(text, row.line, row.column);
    size_t from = 0;
    do {
      row.text = text.substr(from, static_cast<size_t>(width));
      rows.push_back(row);
      from += static_cast<size_t>(width);
    } while (from < text.size());
    if (!text.empty()) kept = rows.size();
  }
  rows.resize(kept);
  return rows;
}

}  // namespace kv::edit
