// What a document's copies and save files are called: the stem (the file
// name, or the full path with "/" as "%") when it fits the folder, else a
// short form that keeps a hash of the whole; and the copies' ".save" parts.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/files/file_internal.h"

namespace kv::pc {

namespace {

// "~" and the 64-bit FNV-1a hash of key in hex: two keys that share their
// first bytes still get names of their own.
std::string HashTag(const std::string& key) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char text[20];
  std::snprintf(text, sizeof text, "~%016llx",
                static_cast<unsigned long long>(h));
  return text;
}

// The first bytes of text up to size, never ending inside a UTF-8
// character, so that the name stays readable.
std::string Lead(const std::string& text, size_t size) {
  if (text.size() <= size) return text;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
    --size;
  return text.substr(0, size);
}

}  // namespace

NameStem StemOfName(const std::string& base) {
  return NameStem{base, base, base, HashTag(base)};
}

NameStem StemOfPath(const std::string& fullPath) {
  NameStem stem{fullPath, "", BaseName(fullPath), HashTag(fullPath)};
  // "/" as "%" tells one path from another only while no "%" is in it.
  if (fullPath.find('%') == std::string::npos) {
    stem.whole = fullPath;
    for (char& c : stem.whole)
      if (c == '/') c = '%';
  }
  return stem;
}

std::string StemToWrite(const NameStem& stem, size_t max, size_t reserve,
                        bool& isShort) {
  isShort = stem.whole.empty() || stem.whole.size() + reserve > max;
  if (!isShort) return stem.whole;
  size_t room =
      max > reserve + stem.tag.size() ? max - reserve - stem.tag.size() : 0;
  return Lead(stem.lead, room) + stem.tag;
}

size_t StemAt(const NameStem& stem, std::string_view name, bool& isShort) {
  // The short form first: a name written whole never holds its own hash.
  size_t at = name.find(stem.tag);
  isShort = at != std::string_view::npos && at <= stem.lead.size() &&
            name.substr(0, at) == std::string_view(stem.lead).substr(0, at);
  if (isShort) return at + stem.tag.size();
  if (!stem.whole.empty() && name.starts_with(stem.whole))
    return stem.whole.size();
  return 0;
}

std::string CopySuffix(int number) {
  return number > 0 ? ".save." + std::to_string(number) : ".save";
}

int CopyNumber(std::string_view rest) {
  if (!rest.starts_with(".save")) return -1;
  rest.remove_prefix(5);
  if (rest.empty()) return 0;
  // ".save.N", N from 1 to the highest number, written without a leading 0.
  if (rest[0] != '.' || rest.size() < 2 || rest.size() > 3 || rest[1] == '0')
    return -1;
  int n = 0;
  for (char c : rest.substr(1)) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n <= kMaxCopyNumber ? n : -1;
}

}  // namespace kv::pc
