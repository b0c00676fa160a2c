// The section headers: the rule that makes a line one, and the entries of
// the section index.
#include <string>

#include "document/document.h"
#include "platform/text/text.h"

namespace kv {

namespace {
constexpr size_t kNameWidth = 40;
constexpr size_t kNumberWidth = 5;
}  // namespace

bool HeaderName(std::string_view content, std::string_view& name) {
  const size_t p = content.find("=== ");
  if (p == std::string_view::npos) return false;
  const size_t q = content.find(" ===", p + 5);
  if (q == std::string_view::npos) return false;
  name = content.substr(p + 4, q - p - 4);
  return true;
}

std::string SectionEntry(std::string_view name, int n) {
  std::string entry(name.substr(0, kNameWidth));
  entry.resize(kNameWidth, ' ');
  const std::string number = std::to_string(n);
  if (number.size() < kNumberWidth)
    entry.append(kNumberWidth - number.size(), ' ');
  return entry + number;
}

bool EndsWithEndSection(const TextArray& sections, int k) {
  if (k < 2) return false;
  std::string last = sections[k].substr(0, kNameWidth);
  for (char& c : last)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return last.find("END") != std::string::npos;
}

void CollectSections(const Document& doc, TextArray& sections) {
  int k = 0;
  // Only lines holding "=== " can be headers: looked for over each stretch
  // of lines that lie end to end, a hit traced back to its line.
  constexpr size_t kStretchBytes = 1 << 20;
  for (int i = 4; i <= doc.UBound();) {
    std::string_view run;
    const int last = doc.Stretch(i, doc.UBound(), kStretchBytes, run);
    int line = i;
    for (size_t from = 0; from < run.size();) {
      const size_t found = FindBytes(run.substr(from), "=== ");
      if (found == std::string_view::npos) break;
      const size_t at = from + found;
      line = doc.LineInStretch(line, last, run, at);
      const std::string_view content = doc.Content(line);
      std::string_view name;
      if (HeaderName(content, name)) {
        ++k;
        sections.RedimPreserve(k);
        sections[k] = SectionEntry(
            pc::Cp866Text(pc::DecodeChars(doc.Encoding(), name)), line);
      }
      // On from the next line.
      if (++line > last) break;
      from = static_cast<size_t>(doc.Content(line).data() - run.data());
    }
    i = last + 1;
  }
  if (EndsWithEndSection(sections, k)) sections.RedimPreserve(k - 1);
}

int SectionLineNumber(const std::string& entry) {
  // The number is what follows the name's 40 columns.
  const std::string field =
      entry.size() > kNameWidth ? entry.substr(kNameWidth) : entry;
  int number = 0;
  for (char c : field)
    if (c >= '0' && c <= '9') number = number * 10 + (c - '0');
  return number;
}

}  // namespace kv
