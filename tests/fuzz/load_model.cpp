#include "load_model.h"

#include <algorithm>

namespace kvfuzz {

std::vector<std::string> ModelLines(const std::string& bytes) {
  std::string s;
  s.reserve(bytes.size());
  for (char c : bytes) {
    if (c == '\x1a') break;
    if (c != '\0') s += c;
  }
  std::vector<std::string> lines;
  std::string cur;
  // A file without a CR has its lines ended by LF.
  const bool lfEnds = s.find('\r') == std::string::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    if (lfEnds && s[i] == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else if (!lfEnds && s[i] == '\r' && (cur.empty() || cur.back() != '\n')) {
      // A CR ends the line unless the byte before it was a LF kept in it.
      lines.push_back(cur);
      cur.clear();
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      cur += s[i];
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  for (auto& l : lines) {
    std::string e;
    for (char c : l.substr(0, 80)) {
      if (c == '\t')
        e.append(8, ' ');
      else
        e += c;
    }
    e.resize(std::min<size_t>(e.size(), 80));
    e.resize(80, ' ');
    l = e;
  }
  return lines;
}

bool SameLines(const kv::TextArray& lines,
               const std::vector<std::string>& model) {
  if (lines.UBound() != static_cast<int>(model.size())) return false;
  for (int i = 1; i <= lines.UBound(); ++i)
    if (lines[i] != model[i - 1]) return false;
  return true;
}

bool SameLines(const kv::TextArray& lines, const kv::TextArray& again) {
  if (lines.UBound() != again.UBound()) return false;
  for (int i = 1; i <= lines.UBound(); ++i)
    if (lines[i] != again[i]) return false;
  return true;
}

bool EndsInLf(const kv::TextArray& lines) {
  for (int i = 1; i <= lines.UBound(); ++i) {
    size_t last = lines[i].find_last_not_of(' ');
    if (last != std::string::npos && lines[i][last] == '\n') return true;
  }
  return false;
}

}  // namespace kvfuzz
