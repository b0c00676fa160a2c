// FindText over many lines at once, for the editor's search: each line is
// sifted 16 or 32 places at a time for a form of one pattern character with
// a form of a later one the right distance on (the first and the last, or
// with 32 places the outermost whose forms differ in one bit, and then a
// third in blocks that have candidates), and only those places are
// compared in full, as FindText compares them.
#include <array>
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

// The sieve: the pattern characters it looks for and their tests, made once
// for all lines. A place q is a candidate when line[q + first] is a form of
// pattern[first] and line[q + last] one of pattern[last]; blocks with a
// candidate are checked for pattern[third] too before any place is compared.
struct Sieve {
  int first, last, third;
  __m256i f1, f2, l1, l2;  // fold and form when folded, else the forms
  __m256i t1, t2;          // the forms of pattern[third]
};

template <bool kFolded>
__attribute__((target("avx2"))) inline __m256i Is(__m256i x, __m256i a,
                                                  __m256i b) {
  if constexpr (kFolded) return _mm256_cmpeq_epi8(_mm256_or_si256(x, a), b);
  return _mm256_or_si256(_mm256_cmpeq_epi8(x, a), _mm256_cmpeq_epi8(x, b));
}

template <bool kFolded>
__attribute__((target("avx2"))) inline void Tests(const Pattern& p, int i,
                                                  __m256i& a, __m256i& b) {
  const Folded f = Fold(p.lo[i], p.hi[i]);
  a = _mm256_set1_epi8(static_cast<char>(kFolded ? f.fold : p.lo[i]));
  b = _mm256_set1_epi8(static_cast<char>(kFolded ? f.form : p.hi[i]));
}

// The candidates among places s.. s + 31.
template <bool kFirst, bool kLast>
__attribute__((target("avx2"))) inline __m256i Block(const Sieve& v,
                                                     const unsigned char* s) {
  __m256i h = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + v.first));
  __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + v.last));
  return _mm256_and_si256(Is<kFirst>(h, v.f1, v.f2), Is<kLast>(t, v.l1, v.l2));
}

// The places among s.. s + 31 with a form of pattern[third] where it
// belongs: asked only of blocks that have candidates.
__attribute__((target("avx2"))) inline uint32_t Third(const Sieve& v,
                                                      const unsigned char* s) {
  __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + v.third));
  return static_cast<uint32_t>(_mm256_movemask_epi8(
      _mm256_or_si256(_mm256_cmpeq_epi8(x, v.t1), _mm256_cmpeq_epi8(x, v.t2))));
}

// The first match in s (n bytes, n - m + 1 >= 32 places) as a 1-based
// position, or 0: blocks of 32 places, the last one overlapping the one
// before.
template <bool kFirst, bool kLast>
__attribute__((target("avx2"))) int Sift32(const unsigned char* s, int n,
                                           const Pattern& p, const Sieve& v) {
  const int places = n - p.m + 1;
  for (int at = 0, done = 0; done < places; at += 32) {
    if (at > places - 32) at = places - 32;
    const __m256i hit = Block<kFirst, kLast>(v, s + at);
    if (!_mm256_testz_si256(hit, hit)) {
      unsigned mask =
          static_cast<unsigned>(_mm256_movemask_epi8(hit)) & Third(v, s + at);
      if (done > at) mask &= ~0u << (done - at);
      for (; mask; mask &= mask - 1) {
        int q = at + __builtin_ctz(mask);
        if (MatchAt(s + q, p)) return q + 1;
      }
    }
    done = at + 32;
  }
  return 0;
}

// The first match among a line's candidates: places 0-31 in low, 32-63 in
// middle, the last 32 (places - 32 on) in tail. Out of the sieve's loop, as
// few lines have any.
__attribute__((noinline)) int Candidates(const unsigned char* s, int places,
                                         uint32_t low, uint32_t middle,
                                         uint32_t tail, const Pattern& p) {
  uint64_t head = low | uint64_t{middle} << 32;
  const int covered = places > 64 ? 64 : 32;
  uint64_t rest = uint64_t{tail} >> (covered - (places - 32));
  for (; head; head &= head - 1) {
    int q = __builtin_ctzll(head);
    if (MatchAt(s + q, p)) return q + 1;
  }
  for (; rest; rest &= rest - 1) {
    int q = covered + __builtin_ctzll(rest);
    if (MatchAt(s + q, p)) return q + 1;
  }
  return 0;
}

// Candidates for the blocks head, middle (when three) and tail of a line
// of 32 to 96 places, those without pattern[third] dropped first.
__attribute__((target("avx2"))) inline int Checked(const unsigned char* s,
                                                   int places, __m256i head,
                                                   __m256i middle, __m256i tail,
                                                   bool three, const Sieve& v,
                                                   const Pattern& p) {
  const uint32_t low =
      static_cast<uint32_t>(_mm256_movemask_epi8(head)) & Third(v, s);
  const uint32_t mid =
      three ? static_cast<uint32_t>(_mm256_movemask_epi8(middle)) &
                  Third(v, s + 32)
            : 0;
  const uint32_t end = static_cast<uint32_t>(_mm256_movemask_epi8(tail)) &
                       Third(v, s + places - 32);
  if ((low | mid | end) == 0) return 0;
  return Candidates(s, places, low, mid, end, p);
}

// The first match in line, as FindText(1, line, pattern) finds it. Lines
// of 32 to 96 places take two or three blocks and one test.
template <bool kFirst, bool kLast>
__attribute__((target("avx2"))) int Sifted32(const std::string& line,
                                             const Pattern& p, const Sieve& v) {
  if (p.text->size() > line.size()) return 0;
  const int n = static_cast<int>(line.size());
  const int places = n - p.m + 1;
  const auto* s = reinterpret_cast<const unsigned char*>(line.data());
  if (places < 32) return Sifted16(line, p);
  if (places > 96) return Sift32<kFirst, kLast>(s, n, p, v);
  const __m256i head = Block<kFirst, kLast>(v, s);
  const __m256i tail = Block<kFirst, kLast>(v, s + places - 32);
  const __m256i middle =
      places > 64 ? Block<kFirst, kLast>(v, s + 32) : _mm256_setzero_si256();
  const __m256i hit = _mm256_or_si256(_mm256_or_si256(head, tail), middle);
  if (_mm256_testz_si256(hit, hit)) return 0;
  return Checked(s, places, head, middle, tail, places > 64, v, p);
}

// Lines of size bytes from the first, sifted in blocks at 0, 32 (kThree)
// and places - 32; a line with a candidate is compared there. The first
// match as its line (1-based) and at, or minus the lines sifted when a line
// of another size stops it.
template <bool kFirst, bool kLast, bool kThree>
__attribute__((target("avx2"))) int Run(const std::string* lines, int count,
                                        size_t size, int places, const Sieve& v,
                                        const Pattern& p, int& at) {
  int k = 0;
  for (; k < count; ++k) {
    const std::string& line = lines[k];
    if (line.size() != size) break;
    const auto* s = reinterpret_cast<const unsigned char*>(line.data());
    const __m256i head = Block<kFirst, kLast>(v, s);
    const __m256i tail = Block<kFirst, kLast>(v, s + places - 32);
    const __m256i middle =
        kThree ? Block<kFirst, kLast>(v, s + 32) : _mm256_setzero_si256();
    const __m256i hit = _mm256_or_si256(_mm256_or_si256(head, tail), middle);
    // One mask test: fewer operations here than vptest.
    if (__builtin_expect(_mm256_movemask_epi8(hit) != 0, 0)) {
      const int found = Checked(s, places, head, middle, tail, kThree, v, p);
      if (found > 0) {
        at = found;
        return k + 1;
      }
    }
  }
  return -k;
}

template <bool kFirst, bool kLast>
__attribute__((target("avx2"))) int Scan32Lines(const std::string* lines,
                                                int count, const Pattern& p,
                                                int first, int last, int third,
                                                int& at) {
  Sieve v;
  v.first = first, v.last = last, v.third = third;
  v.t1 = _mm256_set1_epi8(static_cast<char>(p.lo[third]));
  v.t2 = _mm256_set1_epi8(static_cast<char>(p.hi[third]));
  Tests<kFirst>(p, first, v.f1, v.f2);
  Tests<kLast>(p, last, v.l1, v.l2);
  const size_t size = lines[0].size();
  const int places = static_cast<int>(size) - p.m + 1;
  const bool common = p.text->size() <= size && places >= 32 && places <= 96;
  for (int k = 0; k < count; ++k) {
    if (common) {
      const int r = places > 64
                        ? Run<kFirst, kLast, true>(lines + k, count - k, size,
                                                   places, v, p, at)
                        : Run<kFirst, kLast, false>(lines + k, count - k, size,
                                                    places, v, p, at);
      if (r > 0) return k + r;
      k -= r;
      if (k == count) break;
    }
    const int found = Sifted32<kFirst, kLast>(lines[k], p, v);
    if (found > 0) {
      at = found;
      return k + 1;
    }
  }
  return 0;
}

// How common a byte is in configuration text, by letter frequency in
// English and Russian (either form); blank above all.
int Commonness(unsigned char c) {
  static const auto kRank = [] {
    std::array<unsigned char, 256> r{};
    static const unsigned char latin[] = "etaoinshrdlcumwfgypbvkjxqz";
    static const unsigned char russian[] =
        "\xae\xa5\xa0\xa8\xad\xe2\xe1\xe0\xa2\xab\xaa\xac\xa4\xaf\xe3\xef\xeb"
        "\xec\xa3\xa7\xa1\xe7\xa9\xe5\xa6\xe8\xee\xe6\xe9\xed\xe4\xea\xf1";
    for (int i = 33; i < 127; ++i) r[i] = 20;  // digits, signs
    for (const unsigned char* w : {latin, russian})
      for (int i = 0; w[i]; ++i)
        r[w[i]] = r[Mate(w[i])] = static_cast<unsigned char>(40 - i);
    r[' '] = 100;
    return r;
  }();
  return kRank[c];
}

__attribute__((target("avx2"))) int Scan32(const std::string* lines, int count,
                                           const Pattern& p, int& at) {
  auto folds = [&](int i) { return Fold(p.lo[i], p.hi[i]).ok; };
  int first = 0, last = p.m - 1;
  // Forms that differ in more than one bit take two compares: the sieve
  // looks for the outermost characters whose forms take one, when two are.
  if (!folds(first) || !folds(last)) {
    int a = 0, b = p.m - 1;
    while (a < b && !folds(a)) ++a;
    while (b > a && !folds(b)) --b;
    if (a < b && folds(a) && folds(b)) first = a, last = b;
  }
  // The third character: of the others, the one least common in
  // configuration text; the first again when there is no other.
  int third = first, rank = 256;
  for (int i = 0; i < p.m; ++i)
    if (i != first && i != last && Commonness(p.lo[i]) < rank)
      third = i, rank = Commonness(p.lo[i]);
  const bool f = folds(first), l = folds(last);
  if (f && l)
    return Scan32Lines<true, true>(lines, count, p, first, last, third, at);
  if (f)
    return Scan32Lines<true, false>(lines, count, p, first, last, third, at);
  if (l)
    return Scan32Lines<false, true>(lines, count, p, first, last, third, at);
  return Scan32Lines<false, false>(lines, count, p, first, last, third, at);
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
