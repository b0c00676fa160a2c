// The editor's search over whole lines: the pattern in the document's
// encoding, both folded to one case (Latin and Russian letters, Ё too), and
// each line looked through once.
#include <cstring>

#include "document/document.h"
#include "platform/text/text.h"

namespace kv {

namespace {

struct FoldTable {
  unsigned char to[256];
};

FoldTable MakeFold(pc::Encoding e) {
  FoldTable t{};
  for (int b = 0; b < 256; ++b) t.to[b] = static_cast<unsigned char>(b);
  for (int b = 'A'; b <= 'Z'; ++b) t.to[b] = static_cast<unsigned char>(b + 32);
  switch (e) {
    case pc::Encoding::kCp866:
      for (int b = 0x80; b <= 0x8F; ++b) t.to[b] = b + 0x20;  // А-П
      for (int b = 0x90; b <= 0x9F; ++b) t.to[b] = b + 0x50;  // Р-Я
      t.to[0xF0] = 0xF1;                                      // Ё
      break;
    case pc::Encoding::kKoi8r:
      for (int b = 0xE0; b <= 0xFF; ++b) t.to[b] = b - 0x20;
      t.to[0xB3] = 0xA3;
      break;
    case pc::Encoding::kCp1251:
      for (int b = 0xC0; b <= 0xDF; ++b) t.to[b] = b + 0x20;
      t.to[0xA8] = 0xB8;
      break;
    case pc::Encoding::kUtf8:
      break;  // ASCII here, the two-byte letters in FoldInto
  }
  return t;
}

const FoldTable& FoldOf(pc::Encoding e) {
  static const FoldTable tables[4] = {
      MakeFold(pc::Encoding::kCp866), MakeFold(pc::Encoding::kUtf8),
      MakeFold(pc::Encoding::kKoi8r), MakeFold(pc::Encoding::kCp1251)};
  return tables[static_cast<int>(e)];
}

// bytes in one case into out; the same length, so positions carry over.
void FoldInto(pc::Encoding e, std::string_view bytes, std::string& out) {
  const FoldTable& t = FoldOf(e);
  out.resize(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i)
    out[i] = static_cast<char>(t.to[static_cast<unsigned char>(bytes[i])]);
  if (e != pc::Encoding::kUtf8) return;
  // А-П (D0 90-9F) to а-п (D0 B0-BF), Р-Я (D0 A0-AF) to р-я (D1 80-8F),
  // Ё (D0 81) to ё (D1 91).
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) != 0xD0) continue;
    const auto c = static_cast<unsigned char>(bytes[i + 1]);
    if (c >= 0x90 && c <= 0x9F) {
      out[i + 1] = static_cast<char>(c + 0x20);
    } else if (c >= 0xA0 && c <= 0xAF) {
      out[i] = static_cast<char>(0xD1);
      out[i + 1] = static_cast<char>(c - 0x20);
    } else if (c == 0x81) {
      out[i] = static_cast<char>(0xD1);
      out[i + 1] = static_cast<char>(0x91);
    } else {
      continue;
    }
    ++i;
  }
}

}  // namespace

int FindInLines(const Document& doc, int from, int to,
                const std::u32string& pattern, int& at, int start) {
  at = 0;
  const pc::Encoding e = doc.Encoding();
  std::string bytes;
  // A character the document's encoding lacks stands in none of its lines.
  if (pattern.empty() || !pc::EncodeChars(e, pattern, bytes)) return 0;
  std::string folded, line;
  FoldInto(e, bytes, folded);
  for (int i = std::max(from, 1); i <= to && i <= doc.UBound(); ++i) {
    const std::string_view content = doc.Content(i);
    size_t skip = 0;
    if (i == from && start > 1) {
      skip = pc::ByteOffsetOf(e, content, static_cast<size_t>(start - 1));
      if (skip >= content.size()) continue;
    }
    if (content.size() - skip < folded.size()) continue;
    FoldInto(e, content, line);
    const void* hit = memmem(line.data() + skip, line.size() - skip,
                             folded.data(), folded.size());
    if (!hit) continue;
    const size_t offset = static_cast<const char*>(hit) - line.data();
    at = static_cast<int>(
             pc::DecodeChars(e, content.substr(0, offset)).size()) +
         1;
    return i;
  }
  return 0;
}

}  // namespace kv
