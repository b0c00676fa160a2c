/*
 * Splits a document's bytes into lead, lines and tail, then finds the section headers among those
 * lines, so ModelSections works on what ModelOf returned. Lead, each line's content and end, and
 * tail joined in order give the input back.
 */
#include "load_model.h"

#include <cctype>

namespace kvfuzz {

ModelFile ModelOf(const std::string& bytes, bool utf8) {
  ModelFile f;
  const std::string mark = "\xEF\xBB\xBF";
  if (utf8 && bytes.compare(0, mark.size(), mark) == 0) f.lead = mark;
  std::string text = bytes.substr(f.lead.size());
  const size_t z = text.find('\x1a');
  if (z != std::string::npos) {
    f.tail = text.substr(z);
    text.resize(z);
  }
  // Looked for before the Ctrl+Z only; one LF makes lone CRs content, so "a\rb\n" is one line.
  const bool lf = text.find('\n') != std::string::npos;
  ModelLine cur;
  for (char c : text) {
    if (c == (lf ? '\n' : '\r')) {
      cur.end = lf ? "\n" : "\r";
      if (lf && !cur.content.empty() && cur.content.back() == '\r') {
        cur.content.pop_back();
        cur.end = "\r\n";
      }
      f.lines.push_back(cur);
      cur = ModelLine();
    } else {
      cur.content += c;
    }
  }
  // Text that closes with a line end adds no empty line: "a\n" gives one.
  if (!cur.content.empty()) f.lines.push_back(cur);
  int crlf = 0, lfs = 0, crs = 0;
  for (const ModelLine& l : f.lines) {
    crlf += l.end == "\r\n";
    lfs += l.end == "\n";
    crs += l.end == "\r";
  }
  f.newEnd = crlf >= lfs && crlf >= crs ? "\r\n" : lfs >= crs ? "\n" : "\r";
  return f;
}

std::vector<int> ModelSections(const ModelFile& f, bool& unsure) {
  unsure = false;
  std::vector<int> lines;
  std::vector<std::string> names;
  for (size_t i = 3; i < f.lines.size(); ++i) {
    const std::string& c = f.lines[i].content;
    const size_t p = c.find("=== ");
    if (p == std::string::npos) continue;
    // From p + 5 the name has at least one character: "===  ===" is no header.
    const size_t q = c.find(" ===", p + 5);
    if (q == std::string::npos) continue;
    lines.push_back(static_cast<int>(i) + 1);
    names.push_back(c.substr(p + 4, q - p - 4));
  }
  if (lines.size() >= 2) {
    for (unsigned char ch : names.back())
      if (ch >= 0x80) unsure = true;
    if (unsure) {
      lines.pop_back();
      return lines;
    }
    // All ASCII by now, so 40 bytes are 40 characters.
    std::string last = names.back().substr(0, 40);
    for (char& ch : last) ch = static_cast<char>(std::tolower(ch));
    if (last.find("end") != std::string::npos) lines.pop_back();
  }
  return lines;
}

}  // namespace kvfuzz
