// FindText over many lines at once, for the editor's search: each line is
// sifted 16 or 32 places at a time for a form of the pattern's first
// character with a form of its last the right distance on, and only those
// places are compared in full, as FindText compares them.
#include <cstdint>
#include <cstring>

#include "document/document.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace kv {

namespace {

// The partner of a byte in the other case, or the byte itself: as FindText.
unsigned char Mate(unsigned char c) {
  if ((c >= 65 && c <= 90) || (c >= 128 && c <= 143)) return c + 32;
  if ((c >= 97 && c <= 122) || (c >= 160 && c <= 175)) return c - 32;
  if (c >= 144 && c <= 159) return c + 80;
  if (c >= 224 && c <= 239) return c - 80;
  if (c == 240 || c == 241) return c ^ 1;
  return c;
}

// The pattern as the sieve and the comparison use it.
struct Pattern {
  const std::string* text;
  int m;  // characters that take part: at most 80
  unsigned char lo[80], hi[80];
};

// A whole match at s?
bool MatchAt(const unsigned char* s, const Pattern& p) {
  for (int i = 0; i < p.m; ++i)
    if (s[i] != p.lo[i] && s[i] != p.hi[i]) return false;
  return true;
}

#if defined(__SSE2__)

// The first match in s (n bytes, n - m + 1 >= 16 places) as a 1-based
// position, or 0: blocks of 16 places, the last one overlapping the one
// before.
int Sift16(const unsigned char* s, int n, const Pattern& p) {
  const int places = n - p.m + 1;
  const __m128i f1 = _mm_set1_epi8(static_cast<char>(p.lo[0]));
  const __m128i f2 = _mm_set1_epi8(static_cast<char>(p.hi[0]));
  const __m128i l1 = _mm_set1_epi8(static_cast<char>(p.lo[p.m - 1]));
  const __m128i l2 = _mm_set1_epi8(static_cast<char>(p.hi[p.m - 1]));
  for (int at = 0, done = 0; done < places; at += 16) {
    if (at > places - 16) at = places - 16;
    __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
    __m128i t =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + p.m - 1));
    __m128i hit = _mm_and_si128(
        _mm_or_si128(_mm_cmpeq_epi8(h, f1), _mm_cmpeq_epi8(h, f2)),
        _mm_or_si128(_mm_cmpeq_epi8(t, l1), _mm_cmpeq_epi8(t, l2)));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    mask &= ~0u << (done - at);  // places sifted before
    for (; mask; mask &= mask - 1) {
      int q = at + __builtin_ctz(mask);
      if (MatchAt(s + q, p)) return q + 1;
    }
    done = at + 16;
  }
  return 0;
}

__attribute__((target("avx2"))) int Sift32(const unsigned char* s, int n,
                                           const Pattern& p,
                                           const __m256i (&forms)[4]) {
  const int places = n - p.m + 1;
  for (int at = 0, done = 0; done < places; at += 32) {
    if (at > places - 32) at = places - 32;
    __m256i h = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at));
    __m256i t =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at + p.m - 1));
    __m256i hit =
        _mm256_and_si256(_mm256_or_si256(_mm256_cmpeq_epi8(h, forms[0]),
                                         _mm256_cmpeq_epi8(h, forms[1])),
                         _mm256_or_si256(_mm256_cmpeq_epi8(t, forms[2]),
                                         _mm256_cmpeq_epi8(t, forms[3])));
    if (_mm256_testz_si256(hit, hit)) {
      done = at + 32;
      continue;
    }
    unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hit));
    if (done > at) mask &= ~0u << (done - at);
    for (; mask; mask &= mask - 1) {
      int q = at + __builtin_ctz(mask);
      if (MatchAt(s + q, p)) return q + 1;
    }
    done = at + 32;
  }
  return 0;
}

// The first match in line, as FindText(1, line, pattern) finds it.
inline int Sifted16(const std::string& line, const Pattern& p) {
  const int n = static_cast<int>(line.size());
  if (p.text->size() > line.size()) return 0;
  if (n - p.m + 1 < 16) return FindText(1, line, *p.text);
  return Sift16(reinterpret_cast<const unsigned char*>(line.data()), n, p);
}

// The two forms of a character as one test: x | fold == form (fold is the
// bit in which the forms differ, or 0 when they are one byte).
struct Folded {
  bool ok;
  unsigned char fold, form;
};

Folded Fold(unsigned char lo, unsigned char hi) {
  unsigned char d = lo ^ hi;
  if ((d & (d - 1)) != 0) return {false, 0, 0};
  return {true, d, static_cast<unsigned char>(lo | d)};
}

// Places s.. s + 31 that hold a form of the first character, with a form of
// the last m - 1 places on.
template <bool kFolded>
__attribute__((target("avx2"))) inline __m256i Block(const __m256i (&v)[4],
                                                     int m,
                                                     const unsigned char* s) {
  __m256i h = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + m - 1));
  if constexpr (kFolded)
    return _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(h, v[0]), v[1]),
                            _mm256_cmpeq_epi8(_mm256_or_si256(t, v[2]), v[3]));
  return _mm256_and_si256(
      _mm256_or_si256(_mm256_cmpeq_epi8(h, v[0]), _mm256_cmpeq_epi8(h, v[1])),
      _mm256_or_si256(_mm256_cmpeq_epi8(t, v[2]), _mm256_cmpeq_epi8(t, v[3])));
}

// Lines of n bytes (32 <= n - m + 1 <= 96) sifted in two or three blocks
// of 32 places with one test at the end; a line with a candidate goes to
// Sift32 for the places in order.
template <bool kFolded>
__attribute__((target("avx2"))) int Scan32Lines(const std::string* lines,
                                                int count, const Pattern& p,
                                                int& at) {
  const __m256i forms[4] = {_mm256_set1_epi8(static_cast<char>(p.lo[0])),
                            _mm256_set1_epi8(static_cast<char>(p.hi[0])),
                            _mm256_set1_epi8(static_cast<char>(p.lo[p.m - 1])),
                            _mm256_set1_epi8(static_cast<char>(p.hi[p.m - 1]))};
  const Folded ff = Fold(p.lo[0], p.hi[0]),
               lf = Fold(p.lo[p.m - 1], p.hi[p.m - 1]);
  const __m256i fFold = _mm256_set1_epi8(static_cast<char>(ff.fold));
  const __m256i fForm = _mm256_set1_epi8(static_cast<char>(ff.form));
  const __m256i lFold = _mm256_set1_epi8(static_cast<char>(lf.fold));
  const __m256i lForm = _mm256_set1_epi8(static_cast<char>(lf.form));
  const size_t whole = p.text->size();
  const __m256i tests[4] = {
      kFolded ? fFold : forms[0], kFolded ? fForm : forms[1],
      kFolded ? lFold : forms[2], kFolded ? lForm : forms[3]};
  for (int k = 0; k < count; ++k) {
    const std::string& line = lines[k];
    const int n = static_cast<int>(line.size());
    if (whole > line.size()) continue;
    const int places = n - p.m + 1;
    const auto* s = reinterpret_cast<const unsigned char*>(line.data());
    if (places < 32 || places > 96) {
      at = places < 32 ? Sifted16(line, p) : Sift32(s, n, p, forms);
      if (at > 0) return k + 1;
      continue;
    }
    const __m256i head = Block<kFolded>(tests, p.m, s);
    const __m256i tail = Block<kFolded>(tests, p.m, s + places - 32);
    const __m256i middle = places > 64 ? Block<kFolded>(tests, p.m, s + 32)
                                       : _mm256_setzero_si256();
    const __m256i hit = _mm256_or_si256(_mm256_or_si256(head, tail), middle);
    if (_mm256_testz_si256(hit, hit)) continue;
    // The candidates in order: places 0-31, 32-63, then the tail's rest.
    uint64_t low = static_cast<uint32_t>(_mm256_movemask_epi8(head)) |
                   uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(middle))}
                       << 32;
    uint64_t rest = static_cast<uint32_t>(_mm256_movemask_epi8(tail));
    const int covered = places > 64 ? 64 : 32;
    rest >>= covered - (places - 32);
    for (; low; low &= low - 1) {
      int q = __builtin_ctzll(low);
      if (MatchAt(s + q, p)) {
        at = q + 1;
        return k + 1;
      }
    }
    for (; rest; rest &= rest - 1) {
      int q = covered + __builtin_ctzll(rest);
      if (MatchAt(s + q, p)) {
        at = q + 1;
        return k + 1;
      }
    }
  }
  return 0;
}

__attribute__((target("avx2"))) int Scan32(const std::string* lines, int count,
                                           const Pattern& p, int& at) {
  if (Fold(p.lo[0], p.hi[0]).ok && Fold(p.lo[p.m - 1], p.hi[p.m - 1]).ok)
    return Scan32Lines<true>(lines, count, p, at);
  return Scan32Lines<false>(lines, count, p, at);
}

int Scan16(const std::string* lines, int count, const Pattern& p, int& at) {
  for (int k = 0; k < count; ++k)
    if ((at = Sifted16(lines[k], p)) > 0) return k + 1;
  return 0;
}

#endif

}  // namespace

bool NarrowSieve = false;

int FindInLines(const TextArray& lines, int from, int to,
                const std::string& pattern, int& at) {
  at = 0;
  if (pattern.empty() || from > to) return 0;
#if defined(__SSE2__)
  // TextArray keeps its lines in one vector: walked without an index check
  // for each.
  const std::string* first = &lines[from];
  if (&lines[to] - first == to - from) {
    Pattern p;
    p.text = &pattern;
    p.m = pattern.size() > 80 ? 80 : static_cast<int>(pattern.size());
    for (int i = 0; i < p.m; ++i) {
      auto c = static_cast<unsigned char>(pattern[i]);
      p.lo[i] = c, p.hi[i] = Mate(c);
    }
    static const bool wide =
        (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    int k = wide && !NarrowSieve ? Scan32(first, to - from + 1, p, at)
                                 : Scan16(first, to - from + 1, p, at);
    return k > 0 ? from + k - 1 : 0;
  }
#endif
  for (int i = from; i <= to; ++i)
    if ((at = FindText(1, lines[i], pattern)) > 0) return i;
  return 0;
}

}  // namespace kv
