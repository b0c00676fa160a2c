// The editor's search over whole lines: the pattern in the document's
// encoding, both folded to one case (Latin and Russian letters, Ё too). The
// lines whose bytes lie end to end (the file as read, mostly) are searched
// as one stretch: a sieve looks 32 places at a time for the bytes that fold
// to three of the pattern's, and only its candidates are compared whole and
// traced back to their line. A match never crosses a line's end.
#include <algorithm>
#include <array>
#include <cstring>

#include "document/document.h"
#include "platform/text/text.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KV_SIEVE_X86 1
#endif

namespace kv {

namespace {

constexpr unsigned char kLead0 = 0xD0, kLead1 = 0xD1;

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
      break;  // ASCII here, the two-byte letters in FoldedAt
  }
  return t;
}

const FoldTable& FoldOf(pc::Encoding e) {
  static const FoldTable tables[4] = {
      MakeFold(pc::Encoding::kCp866), MakeFold(pc::Encoding::kUtf8),
      MakeFold(pc::Encoding::kKoi8r), MakeFold(pc::Encoding::kCp1251)};
  return tables[static_cast<int>(e)];
}

// Byte j of s[0, n) in one case. UTF-8: А-П (D0 90-9F) become а-п (D0
// B0-BF), Р-Я (D0 A0-AF) р-я (D1 80-8F), Ё (D0 81) ё (D1 91); so a byte's
// form depends on its neighbours, and no byte of those pairs can begin
// another, which keeps the rule local.
inline unsigned char FoldedAt(bool utf8, const FoldTable& t,
                              const unsigned char* s, size_t j, size_t n) {
  const unsigned char b = s[j];
  if (!utf8) return t.to[b];
  if (b == kLead0) {
    if (j + 1 < n) {
      const unsigned char c = s[j + 1];
      if ((c >= 0xA0 && c <= 0xAF) || c == 0x81) return kLead1;
    }
    return b;
  }
  if (j > 0 && s[j - 1] == kLead0) {
    if (b >= 0x90 && b <= 0x9F) return b + 0x20;
    if (b >= 0xA0 && b <= 0xAF) return b - 0x20;
    if (b == 0x81) return 0x91;
  }
  return t.to[b];
}

// The bytes that fold to f at some place: at most two.
void FormsOf(pc::Encoding e, unsigned char f, unsigned char& a,
             unsigned char& b) {
  static const auto kOther = [] {
    // For the one-byte encodings, the byte that folds to f beside f.
    std::array<std::array<unsigned char, 256>, 4> other{};
    for (int k = 0; k < 4; ++k) {
      const FoldTable& t = FoldOf(static_cast<pc::Encoding>(k));
      for (int c = 0; c < 256; ++c) other[k][c] = static_cast<unsigned char>(c);
      for (int c = 0; c < 256; ++c)
        if (t.to[c] != c) other[k][t.to[c]] = static_cast<unsigned char>(c);
    }
    return other;
  }();
  a = f;
  b = kOther[static_cast<int>(e)][f];
  if (e != pc::Encoding::kUtf8) return;
  if (f >= 0xB0 && f <= 0xBF) b = f - 0x20;  // а-п after D0
  if (f >= 0x80 && f <= 0x8F) b = f + 0x20;  // р-я after D1
  if (f == 0x91) b = 0x81;                   // ё
  if (f == kLead1) b = kLead0;
}

// How common a folded byte is in configuration text, by letter frequency in
// English and Russian; blank above all, and UTF-8's leads of Cyrillic.
int Commonness(pc::Encoding e, unsigned char f) {
  static const auto kRanks = [] {
    std::array<std::array<unsigned char, 256>, 4> ranks{};
    const char32_t russian[] = U"оеаинтсрвлкмдпуяызьгбчйхжшюцщэфъё";
    const char latin[] = "etaoinshrdlcumwfgypbvkjxqz";
    for (int k = 0; k < 4; ++k) {
      const auto enc = static_cast<pc::Encoding>(k);
      auto& r = ranks[k];
      for (int i = 33; i < 127; ++i) r[i] = 20;  // digits, signs
      for (int i = 0; latin[i]; ++i)
        r[static_cast<unsigned char>(latin[i])] =
            static_cast<unsigned char>(60 - i);
      for (int i = 0; russian[i]; ++i) {
        std::string bytes;
        if (!pc::EncodeChars(enc, std::u32string_view(russian + i, 1), bytes))
          continue;
        r[static_cast<unsigned char>(bytes.back())] =
            static_cast<unsigned char>(60 - i);
      }
      r[' '] = 100;
      if (enc == pc::Encoding::kUtf8) r[kLead0] = r[kLead1] = 90;
    }
    return ranks;
  }();
  return kRanks[static_cast<int>(e)][f];
}

// The pattern as the sieve and the comparison use it.
struct Needle {
  const FoldTable* t;
  bool utf8;
  std::string folded;
  size_t m;
  // The places the sieve looks at (up to three, rarest first) and the two
  // forms of each; the first two are tested everywhere, the third only in
  // blocks where they found a candidate.
  int count;
  size_t place[3];
  unsigned char a[3], b[3];
  // Forms that differ in one bit are tested with one compare: x | fold ==
  // form.
  bool oneBit(int k) const {
    const unsigned d = a[k] ^ b[k];
    return (d & (d - 1)) == 0;
  }
};

// exact: the bytes as they are, no case folded.
Needle MakeNeedle(pc::Encoding e, std::string_view bytes, bool exact = false) {
  static const FoldTable kSame = [] {
    FoldTable t{};
    for (int b = 0; b < 256; ++b) t.to[b] = static_cast<unsigned char>(b);
    return t;
  }();
  Needle n{};
  n.t = exact ? &kSame : &FoldOf(e);
  n.utf8 = !exact && e == pc::Encoding::kUtf8;
  n.m = bytes.size();
  n.folded.resize(n.m);
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t j = 0; j < n.m; ++j)
    n.folded[j] = static_cast<char>(FoldedAt(n.utf8, *n.t, s, j, n.m));
  // Rarest first; among equals, forms that take one compare.
  std::vector<std::pair<int, size_t>> order(n.m);
  auto forms = [&](unsigned char f, unsigned char& a, unsigned char& b) {
    if (exact)
      a = b = f;
    else
      FormsOf(e, f, a, b);
  };
  for (size_t j = 0; j < n.m; ++j) {
    unsigned char a, b;
    const auto f = static_cast<unsigned char>(n.folded[j]);
    forms(f, a, b);
    const unsigned d = a ^ b;
    order[j] = {2 * Commonness(e, f) + ((d & (d - 1)) != 0), j};
  }
  std::stable_sort(
      order.begin(), order.end(),
      [](const auto& x, const auto& y) { return x.first < y.first; });
  n.count = static_cast<int>(std::min<size_t>(3, n.m));
  for (int k = 0; k < n.count; ++k) {
    n.place[k] = order[k].second;
    forms(static_cast<unsigned char>(n.folded[n.place[k]]), n.a[k], n.b[k]);
  }
  // One place: it serves as all three.
  for (int k = n.count; k < 3; ++k) {
    n.place[k] = n.place[0];
    n.a[k] = n.a[0];
    n.b[k] = n.b[0];
  }
  return n;
}

// The whole pattern at place q of s[0, n), each byte folded as the rest of
// the stretch around it says.
inline bool MatchesAt(const Needle& nd, const unsigned char* s, size_t q,
                      size_t n) {
  const auto* f = reinterpret_cast<const unsigned char*>(nd.folded.data());
  if (!nd.utf8) {
    for (size_t j = 0; j < nd.m; ++j)
      if (nd.t->to[s[q + j]] != f[j]) return false;
    return true;
  }
  for (size_t j = 0; j < nd.m; ++j)
    if (FoldedAt(true, *nd.t, s, q + j, n) != f[j]) return false;
  return true;
}

// The first place q of s[0, n) (n >= m) from `from` on that passes the
// sieve and that accept(q) takes as a match, or npos. Places one at a time:
// for short stretches and the ends of long ones.
template <class Accept>
size_t ScanPlain(const Needle& nd, const unsigned char* s, size_t n,
                 size_t from, Accept& accept) {
  for (size_t q = from; q + nd.m <= n; ++q) {
    bool sifted = true;
    for (int k = 0; k < nd.count && sifted; ++k) {
      const unsigned char c = s[q + nd.place[k]];
      sifted = c == nd.a[k] || c == nd.b[k];
    }
    if (sifted && accept(q)) return q;
  }
  return std::string::npos;
}

#if defined(KV_SIEVE_X86)

// The places among s .. s + 31 whose byte is a form of place k's.
template <bool kOneBit>
__attribute__((target("avx2"), always_inline)) inline __m256i Forms32(
    const unsigned char* s, __m256i a, __m256i b) {
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  if constexpr (kOneBit) return _mm256_cmpeq_epi8(_mm256_or_si256(x, a), b);
  return _mm256_or_si256(_mm256_cmpeq_epi8(x, a), _mm256_cmpeq_epi8(x, b));
}

// The two tests of a place's forms: with one bit apart, the bit and the
// form with it.
template <bool kOneBit>
__attribute__((target("avx2"))) void Tests32(const Needle& nd, int k,
                                             __m256i& a, __m256i& b) {
  if constexpr (kOneBit) {
    const unsigned char d = nd.a[k] ^ nd.b[k];
    a = _mm256_set1_epi8(static_cast<char>(d));
    b = _mm256_set1_epi8(static_cast<char>(nd.a[k] | d));
  } else {
    a = _mm256_set1_epi8(static_cast<char>(nd.a[k]));
    b = _mm256_set1_epi8(static_cast<char>(nd.b[k]));
  }
}

// The sieve, 64 places a turn; the places past the last whole turn go one
// at a time.
template <bool kOne0, bool kOne1, class Accept>
__attribute__((target("avx2"))) size_t Scan32(const Needle& nd,
                                              const unsigned char* s, size_t n,
                                              size_t from, Accept& accept) {
  __m256i a0, b0, a1, b1;
  Tests32<kOne0>(nd, 0, a0, b0);
  Tests32<kOne1>(nd, 1, a1, b1);
  const __m256i a2 = _mm256_set1_epi8(static_cast<char>(nd.a[2]));
  const __m256i b2 = _mm256_set1_epi8(static_cast<char>(nd.b[2]));
  const size_t places = n - nd.m + 1;
  const unsigned char* s0 = s + nd.place[0];
  const unsigned char* s1 = s + nd.place[1];
  const unsigned char* s2 = s + nd.place[2];
  size_t q = from;
  // The first place's loads aligned from the second turn on: half the
  // loads then never straddle two cache lines.
  const size_t lead = (32 - reinterpret_cast<uintptr_t>(s0 + q) % 32) % 32;
  if (lead && q + lead + 64 <= places) {
    const size_t found = ScanPlain(nd, s, q + lead + nd.m - 1, q, accept);
    if (found != std::string::npos) return found;
    q += lead;
  }
  for (; q + 64 <= places; q += 64) {
    const __m256i lo = _mm256_and_si256(Forms32<kOne0>(s0 + q, a0, b0),
                                        Forms32<kOne1>(s1 + q, a1, b1));
    const __m256i hi = _mm256_and_si256(Forms32<kOne0>(s0 + q + 32, a0, b0),
                                        Forms32<kOne1>(s1 + q + 32, a1, b1));
    const __m256i any = _mm256_or_si256(lo, hi);
    if (__builtin_expect(_mm256_testz_si256(any, any), 1)) continue;
    uint64_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(lo)) |
                    uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(hi))}
                        << 32;
    const uint64_t third =
        static_cast<uint32_t>(
            _mm256_movemask_epi8(Forms32<false>(s2 + q, a2, b2))) |
        uint64_t{static_cast<uint32_t>(
            _mm256_movemask_epi8(Forms32<false>(s2 + q + 32, a2, b2)))}
            << 32;
    for (mask &= third; mask; mask &= mask - 1) {
      const size_t c = q + static_cast<size_t>(__builtin_ctzll(mask));
      if (accept(c)) return c;
    }
  }
  return ScanPlain(nd, s, n, q, accept);
}

template <class Accept>
size_t ScanWide(const Needle& nd, const unsigned char* s, size_t n, size_t from,
                Accept& accept) {
  const bool one0 = nd.oneBit(0), one1 = nd.oneBit(1);
  if (one0 && one1) return Scan32<true, true>(nd, s, n, from, accept);
  if (one0) return Scan32<true, false>(nd, s, n, from, accept);
  if (one1) return Scan32<false, true>(nd, s, n, from, accept);
  return Scan32<false, false>(nd, s, n, from, accept);
}

// The same with SSE2, which every x86-64 has: 32 places a turn.
template <class Accept>
size_t Scan16(const Needle& nd, const unsigned char* s, size_t n, size_t from,
              Accept& accept) {
  auto forms = [](const unsigned char* p, __m128i a, __m128i b) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_or_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(x, b));
  };
  __m128i a[3], b[3];
  for (int k = 0; k < 3; ++k) {
    a[k] = _mm_set1_epi8(static_cast<char>(nd.a[k]));
    b[k] = _mm_set1_epi8(static_cast<char>(nd.b[k]));
  }
  const size_t places = n - nd.m + 1;
  const unsigned char* s0 = s + nd.place[0];
  const unsigned char* s1 = s + nd.place[1];
  const unsigned char* s2 = s + nd.place[2];
  size_t q = from;
  for (; q + 32 <= places; q += 32) {
    const __m128i lo =
        _mm_and_si128(forms(s0 + q, a[0], b[0]), forms(s1 + q, a[1], b[1]));
    const __m128i hi = _mm_and_si128(forms(s0 + q + 16, a[0], b[0]),
                                     forms(s1 + q + 16, a[1], b[1]));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(lo)) |
                    static_cast<unsigned>(_mm_movemask_epi8(hi)) << 16;
    if (__builtin_expect(mask == 0, 1)) continue;
    mask &=
        static_cast<unsigned>(_mm_movemask_epi8(forms(s2 + q, a[2], b[2]))) |
        static_cast<unsigned>(_mm_movemask_epi8(forms(s2 + q + 16, a[2], b[2])))
            << 16;
    for (; mask; mask &= mask - 1) {
      const size_t c = q + static_cast<size_t>(__builtin_ctz(mask));
      if (accept(c)) return c;
    }
  }
  return ScanPlain(nd, s, n, q, accept);
}

#endif

// The first place from `from` on in s[0, n) that passes the sieve and that
// accept takes.
template <class Accept>
size_t Scan(const Needle& nd, const unsigned char* s, size_t n, size_t from,
            Accept& accept) {
  if (n < nd.m) return std::string::npos;
#if defined(KV_SIEVE_X86)
  static const bool wide =
      (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  if (n - nd.m + 1 >= from + 64) {
    if (wide && !NarrowSieve) return ScanWide(nd, s, n, from, accept);
    return Scan16(nd, s, n, from, accept);
  }
#endif
  return ScanPlain(nd, s, n, from, accept);
}

// Bytes a stretch takes at most: the search can stop at its first match
// without walking the whole index (a Replace All asks again from each match).
constexpr size_t kStretchBytes = 1 << 18;

}  // namespace

bool NarrowSieve = false;

size_t FindBytes(std::string_view text, std::string_view bytes) {
  if (bytes.empty()) return 0;
  const Needle nd = MakeNeedle(pc::Encoding::kCp866, bytes, true);
  auto whole = [&](size_t q) {
    return MatchesAt(nd, reinterpret_cast<const unsigned char*>(text.data()), q,
                     text.size());
  };
  return Scan(nd, reinterpret_cast<const unsigned char*>(text.data()),
              text.size(), 0, whole);
}

int FindInLines(const Document& doc, int from, int to,
                const std::u32string& pattern, int& at, int start) {
  at = 0;
  const pc::Encoding e = doc.Encoding();
  std::string bytes;
  // A character the document's encoding lacks stands in none of its lines.
  if (pattern.empty() || !pc::EncodeChars(e, pattern, bytes)) return 0;
  const Needle nd = MakeNeedle(e, bytes);
  to = std::min(to, doc.UBound());
  for (int i = std::max(from, 1); i <= to;) {
    std::string_view run;
    const int last = doc.Stretch(i, to, kStretchBytes, run);
    const auto* s = reinterpret_cast<const unsigned char*>(run.data());
    size_t skip = 0;
    if (i == from && start > 1) {
      // The first line is searched from character `start` on, the rest of
      // the stretch after it.
      const std::string_view content = doc.Content(i);
      skip =
          std::min(pc::ByteOffsetOf(e, content, static_cast<size_t>(start - 1)),
                   content.size());
    }
    // A place counts when the match lies inside one line, its bytes folded
    // as that line alone folds them. Folded across the stretch they differ
    // only where a UTF-8 lead stands at one side of a line's edge with no
    // end between (the halves of a split last line).
    int line = 0;
    size_t lineAt = 0;
    auto accept = [&](size_t q) {
      const bool same = MatchesAt(nd, s, q, run.size());
      if (!same && !(nd.utf8 && ((q > 0 && s[q - 1] == kLead0) ||
                                 s[q + nd.m - 1] == kLead0)))
        return false;
      const int lo = doc.LineInStretch(i, last, run, q);
      const std::string_view content = doc.Content(lo);
      const size_t begin = static_cast<size_t>(content.data() - run.data());
      if (q + nd.m > begin + content.size()) return false;
      if (nd.utf8 &&
          (!same || q == begin || q + nd.m == begin + content.size()) &&
          !MatchesAt(nd, s + begin, q - begin, content.size()))
        return false;
      line = lo;
      lineAt = q - begin;
      return true;
    };
    if (Scan(nd, s, run.size(), skip, accept) != std::string::npos) {
      const std::string_view content = doc.Content(line);
      at = static_cast<int>(
               pc::DecodeChars(e, content.substr(0, lineAt)).size()) +
           1;
      return line;
    }
    i = last + 1;
  }
  return 0;
}

}  // namespace kv
