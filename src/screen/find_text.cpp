// The one case-insensitive search: Latin letters and the Russian letters of
// code page 866, every other byte only itself.
#include <bit>
#include <cstdint>
#include <cstring>

#include "screen/find_text.h"

namespace kv {

namespace {

// The most pattern characters that take part in a search.
constexpr int kMaxPattern = 80;

// The partner of a byte in the other case, or the byte itself.
constexpr unsigned char CaseMate(unsigned char c) {
  if (c >= 65 && c <= 90) return c + 32;    // A-Z
  if (c >= 97 && c <= 122) return c - 32;   // a-z
  if (c >= 128 && c <= 143) return c + 32;  // А-П
  if (c >= 160 && c <= 175) return c - 32;  // а-п
  if (c >= 144 && c <= 159) return c + 80;  // Р-Я
  if (c >= 224 && c <= 239) return c - 80;  // р-я
  if (c == 240) return 241;                 // Ё
  if (c == 241) return 240;                 // ё
  return c;
}

struct MateTable {
  unsigned char mate[256];
  constexpr MateTable() : mate() {
    for (int c = 0; c < 256; ++c)
      mate[c] = CaseMate(static_cast<unsigned char>(c));
  }
};

constexpr MateTable kMates;

// Sixteen places sifted at once; the compiler picks the machine's vector
// instructions. A lane is 0xFF where a place is a candidate, else 0.
typedef unsigned char Lanes16 __attribute__((vector_size(16)));
// The same sixteen lanes as two words, eight lanes each in memory order.
typedef uint64_t Words2 __attribute__((vector_size(16)));

Lanes16 Spread(unsigned char c) {
  Lanes16 v;
  for (int i = 0; i < 16; ++i) v[i] = c;
  return v;
}

// Lane i of the result is 0xFF for i >= skip: the final block of a text
// overlaps places already sifted.
Lanes16 KeepFrom(int skip) {
  static const unsigned char kKeep[32] = {
      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
      0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  Lanes16 v;
  std::memcpy(&v, kKeep + 16 - skip, 16);
  return v;
}

// Offset in memory of the first set lane of eight, and the lanes without it.
int FirstLane(uint64_t lanes) {
  if constexpr (std::endian::native == std::endian::little)
    return std::countr_zero(lanes) / 8;
  else
    return std::countl_zero(lanes) / 8;
}

uint64_t DropLane(uint64_t lanes, int offset) {
  if constexpr (std::endian::native == std::endian::little)
    return lanes & ~(uint64_t{0xFF} << (8 * offset));
  else
    return lanes & ~(uint64_t{0xFF} << (8 * (7 - offset)));
}

}  // namespace

int FindText(int start, const std::string& text, const std::string& pattern) {
  const int n = static_cast<int>(text.size());
  if (n == 0 || pattern.empty()) return 0;
  // A pattern longer than the text is never found, even though only its
  // first characters would be compared.
  if (pattern.size() > text.size()) return 0;
  const int m = pattern.size() > kMaxPattern ? kMaxPattern
                                             : static_cast<int>(pattern.size());
  if (start < 1) start = 1;
  if (start - 1 + m > n) return 0;

  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const auto* pat = reinterpret_cast<const unsigned char*>(pattern.data());

  // Both case forms of each pattern character, worked out once, when the
  // first candidate turns up (most lines of a document have none).
  unsigned char lo[kMaxPattern], hi[kMaxPattern];
  bool prepared = false;
  auto matches = [&](const unsigned char* p) {
    if (!prepared) {
      for (int i = 0; i < m; ++i) lo[i] = pat[i], hi[i] = kMates.mate[pat[i]];
      prepared = true;
    }
    for (int i = 0; i < m; ++i)
      if (p[i] != lo[i] && p[i] != hi[i]) return false;
    return true;
  };

  // Places where a whole match still fits: p up to end - 1.
  const unsigned char* p = s + (start - 1);
  const unsigned char* const end = s + (n - m + 1);
  const unsigned char first = pat[0], firstMate = kMates.mate[first];
  if (end - p < 16) {
    for (; p < end; ++p)
      if ((*p == first || *p == firstMate) && matches(p))
        return static_cast<int>(p - s) + 1;
    return 0;
  }

  // The first place marked in eight lanes from base that holds a match.
  auto verify = [&](uint64_t lanes, const unsigned char* base) {
    for (; lanes; lanes = DropLane(lanes, FirstLane(lanes))) {
      const unsigned char* q = base + FirstLane(lanes);
      if (matches(q)) return static_cast<int>(q - s) + 1;
    }
    return 0;
  };

  // A place is a candidate when it holds a form of the first character and
  // the place m - 1 further on a form of the last.
  const unsigned char last = pat[m - 1], lastMate = kMates.mate[last];
  const Lanes16 f1 = Spread(first), f2 = Spread(firstMate);
  const Lanes16 l1 = Spread(last), l2 = Spread(lastMate);
  for (; p < end; p += 16) {
    int skip = 0;
    if (end - p < 16) {
      skip = static_cast<int>(16 - (end - p));
      p = end - 16;
    }
    Lanes16 head, tail;
    std::memcpy(&head, p, 16);
    std::memcpy(&tail, p + m - 1, 16);
    Lanes16 hits = (Lanes16)(((head == f1) | (head == f2)) &
                             ((tail == l1) | (tail == l2)));
    if (skip) hits &= KeepFrom(skip);
    const Words2 words = (Words2)hits;
    const uint64_t low = words[0], high = words[1];
    if ((low | high) == 0) continue;
    if (int found = verify(low, p)) return found;
    if (int found = verify(high, p + 8)) return found;
  }
  return 0;
}

}  // namespace kv
