#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>

#include "document/document.h"
#include "document_builder.h"
#include "platform/text/cp866.h"
#include "platform/text/text.h"
#include "screen/find_text.h"

namespace {

using kv::FindText;
using kv::pc::Cp866OfUtf8;

struct FindCase {
  int start;
  std::string text;     // UTF-8, taken as code page 866
  std::string pattern;  // UTF-8, taken as code page 866
  int expected;
};

TEST(FindText, Cases) {
  const FindCase cases[] = {
      {1, "END", "End", 1},
      {1, "end", "End", 1},
      {1, "EnD", "End", 1},
      {1, "eNd", "End", 1},
      {1, "The end", "End", 5},
      {1, "SetOption", "setoption", 1},
      {1, "привет", "ПРИВЕТ", 1},
      {1, "ёЛКА", "Ёлка", 1},
      {1, "Рыба и ЯБЛОКО", "яблоко", 8},
      {1, "Є", "є", 0},
      {1, "abc", "", 0},
      {1, "", "abc", 0},
      {1, "", "", 0},
      {1, "abc", "abcd", 0},
      {1, "abc", "bcd", 0},
      {1, "abc", "c", 3},
      {0, "xab", "ab", 2},
      {-5, "xab", "ab", 2},
      {3, "xab", "ab", 0},
      {3, "xabab", "ab", 4},
      {2, "aaa", "aa", 2},
      {3, "aaa", "aa", 0},
      {9, "abc", "c", 0},
      {1, "a;b", ";", 2},
      {1, "x1x2", "X2", 3},
      // Line-drawing bytes and the letters beyond Ё have no partner.
      {1, "║", "╜", 0},
      {1, "ўЎ", "ЎЎ", 0},
      {1, "ўЎ", "Ў", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindText(c.start, Cp866OfUtf8(c.text), Cp866OfUtf8(c.pattern)),
              c.expected)
        << "start " << c.start << " text '" << c.text << "' pattern '"
        << c.pattern << "'";
}

TEST(FindText, LongPatternsUseTheirFirstEightyCharacters) {
  std::string text = std::string(10, '-') + std::string(80, 'k') + "zz" +
                     std::string(8, '-');                // 100 characters
  std::string pattern = std::string(80, 'K') + "QQQQQ";  // 85 characters
  EXPECT_EQ(FindText(1, text, pattern), 11);
  // Longer than the text at its full length: never found.
  EXPECT_EQ(FindText(1, text, pattern + std::string(20, 'K')), 0);
  // The first 80 must fit after the start.
  EXPECT_EQ(FindText(12, text, pattern), 0);
  EXPECT_EQ(FindText(21, text, std::string(80, '-')), 0);
}

TEST(FindText, FindsTheFirstOfBothFormsAndLeavesTheArgumentsAlone) {
  const std::string text = "xxAbxaBxab";
  const std::string pattern = "ab";
  EXPECT_EQ(FindText(1, text, pattern), 3);
  EXPECT_EQ(FindText(4, text, pattern), 6);
  EXPECT_EQ(FindText(7, text, pattern), 9);
  EXPECT_EQ(text, "xxAbxaBxab");
  EXPECT_EQ(pattern, "ab");
  // A first character whose forms both occur before the match.
  EXPECT_EQ(FindText(1, "aAaAab", "ab"), 5);
  // Bytes 0 and 255 are ordinary bytes.
  EXPECT_EQ(FindText(1, std::string("a\0b\xff", 4), std::string("\0B\xff", 3)),
            2);
}

// The case pairs must be exactly code page 866's Latin and Russian letters:
// each byte is decoded to Unicode and its partner found by the Unicode case
// of basic Latin and of Russian (А-Я, а-я, Ё, ё).
char32_t RussianOrLatinMate(char32_t u) {
  if (u >= U'A' && u <= U'Z') return u + 32;
  if (u >= U'a' && u <= U'z') return u - 32;
  if (u >= U'А' && u <= U'Я') return u + 32;
  if (u >= U'а' && u <= U'я') return u - 32;
  if (u == U'Ё') return U'ё';
  if (u == U'ё') return U'Ё';
  return 0;
}

TEST(FindText, CasePairsAreTheCodePagesOwn) {
  int partnered = 0;
  for (int b = 0; b < 256; ++b) {
    char32_t mate = RussianOrLatinMate(kv::pc::GlyphOf(b));
    for (int c = 0; c < 256; ++c) {
      bool same = b == c || (mate != 0 && kv::pc::GlyphOf(c) == mate);
      if (same && b != c) ++partnered;
      ASSERT_EQ(FindText(1, std::string(1, char(c)), std::string(1, char(b))),
                same ? 1 : 0)
          << "pattern byte " << b << ", text byte " << c;
    }
  }
  EXPECT_EQ(partnered, 2 * (26 + 33));
}

}  // namespace

namespace {

// The search done the plain way, place by place, with the pairs derived
// from Unicode as above.
const std::array<unsigned char, 256>& Mates() {
  static const auto mates = [] {
    std::array<unsigned char, 256> m{};
    for (int b = 0; b < 256; ++b) {
      m[b] = b;
      char32_t u = RussianOrLatinMate(kv::pc::GlyphOf(b));
      for (int c = 0; u && c < 256; ++c)
        if (kv::pc::GlyphOf(c) == u) m[b] = c;
    }
    return m;
  }();
  return mates;
}

// longest: how many pattern characters take part (FindText's 80; a
// document's search takes them all).
int PlainFind(int start, const std::string& text, const std::string& pattern,
              size_t longest = 80) {
  const auto& mates = Mates();
  if (text.empty() || pattern.empty() || pattern.size() > text.size()) return 0;
  size_t m = std::min<size_t>(pattern.size(), longest);
  for (size_t p = std::max(start, 1) - 1; p + m <= text.size(); ++p) {
    size_t i = 0;
    for (; i < m; ++i) {
      unsigned char t = text[p + i], c = pattern[i];
      if (t != c && t != mates[c]) break;
    }
    if (i == m) return static_cast<int>(p) + 1;
  }
  return 0;
}

// Texts long and short around the block sizes of the scan, matches at every
// place (the last ones included), from every start.
TEST(FindText, AgreesWithThePlainSearch) {
  std::mt19937 rng(866);
  const std::string alphabet = Cp866OfUtf8("aAbBяЯёЁ;= ") + '\xff';
  auto pick = [&](size_t len) {
    std::string s;
    for (size_t i = 0; i < len; ++i)
      s += alphabet[std::uniform_int_distribution<size_t>(
          0, alphabet.size() - 1)(rng)];
    return s;
  };
  int found = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text = pick(std::uniform_int_distribution<int>(0, 120)(rng));
    std::string pattern;
    if (!text.empty() && round % 2) {  // a piece of the text, case changed
      size_t at =
          std::uniform_int_distribution<size_t>(0, text.size() - 1)(rng);
      size_t len = std::uniform_int_distribution<size_t>(1, 90)(rng);
      pattern = text.substr(at, len);
      for (auto& c : pattern)
        if (rng() % 2) c = static_cast<char>(Mates()[(unsigned char)c]);
    } else {
      pattern = pick(std::uniform_int_distribution<int>(1, 4)(rng));
    }
    int start = round % 4 ? 1
                          : std::uniform_int_distribution<int>(
                                0, static_cast<int>(text.size()) + 2)(rng);
    int expected = PlainFind(start, text, pattern);
    found += expected > 0;
    ASSERT_EQ(FindText(start, text, pattern), expected)
        << "start " << start << " text size " << text.size() << " pattern size "
        << pattern.size();
  }
  EXPECT_GT(found, 5000);
}

// Documents of lines short and long around the sieve's blocks, lines of
// one length and of many, every byte that has a case partner, matches at
// line edges and block edges, patterns whose outer characters have forms
// that differ in more than one bit, and lines that hold the pattern's first
// and last characters in the right places but not the rest.
TEST(FindInLines, AgreesWithThePlainSearchLineByLine) {
  std::mt19937 rng(1251);
  std::string alphabet =
      " ;=.\xff\x00"
      "09";
  alphabet += std::string(1, '\0');
  for (int c = 0; c < 256; ++c)
    if (Mates()[c] != c) alphabet += static_cast<char>(c);
  auto any = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
  };
  std::vector<std::string> lines;
  kv::Document doc;
  int found = 0;
  for (int round = 0; round < 3000; ++round) {
    // A small alphabet now and then, so that near-misses are common.
    int letters = round % 3 ? static_cast<int>(alphabet.size()) : 6;
    int count = any(1, 12);
    lines.assign(count + 1, "");
    for (int i = 1; i <= count; ++i) {
      int len = round % 2 ? 80 : any(0, 130);
      std::string line;
      for (int k = 0; k < len; ++k) line += alphabet[any(0, letters - 1)];
      lines[i] = line;
    }
    std::string pattern;
    std::string& from = lines[any(1, count)];
    if (!from.empty() && round % 4) {
      static const int kEdges[] = {0, 1, 15, 16, 17, 31, 32, 33, 48, 63, 64};
      int len = any(1, std::min<int>(90, static_cast<int>(from.size())));
      int at =
          round % 5 ? kEdges[any(0, 10)] : static_cast<int>(from.size()) - len;
      at = std::clamp(at, 0, static_cast<int>(from.size()) - 1);
      if (round % 3 == 1) {
        // Outer characters among Р-Я and р-я, whose forms differ in more
        // than one bit: the sieve looks for inner ones instead.
        int end = std::min<int>(at + len, static_cast<int>(from.size())) - 1;
        for (int i : {at, end})
          from[i] =
              static_cast<char>(any(0, 1) ? any(0x90, 0x9f) : any(0xe0, 0xef));
      }
      pattern = from.substr(at, len);
      for (auto& c : pattern)
        if (rng() % 2) c = static_cast<char>(Mates()[(unsigned char)c]);
      if (round % 7 == 0 && pattern.size() > 2)  // first and last fit only
        pattern[pattern.size() / 2] = '\x01';
    } else {
      for (int k = any(1, 3); k > 0; --k) pattern += alphabet[any(0, 5)];
    }
    int first = any(1, count), last = any(first, count);
    int expectedLine = 0, expectedAt = 0;
    for (int i = first; i <= last && !expectedLine; ++i)
      if ((expectedAt = PlainFind(1, lines[i], pattern, pattern.size())) > 0)
        expectedLine = i;
    found += expectedLine > 0;
    kvtest::BuildDocument(doc, {lines.begin() + 1, lines.end()});
    int at = -1;
    ASSERT_EQ(
        kv::FindInLines(doc, first, last, kv::pc::CharsOf866(pattern), at),
        expectedLine)
        << "round " << round;
    ASSERT_EQ(at, expectedLine ? expectedAt : 0) << "round " << round;
  }
  EXPECT_GT(found, 1000);
}

// Lines that hold the pattern at one place with one character changed,
// each character in turn, and then a line with the pattern in the other
// case: whichever character the sieve also looks for, a near-miss holds
// all the others, and the match holds its other form. Every place of lines
// that take the one-size loop, the lone lines and the long ones.
TEST(FindInLines, NearMissesOneCharacterOffAreNotMatches) {
  const std::string patterns[] = {
      "x",
      "aB",
      "a b",
      "Ab;",
      "sessionfinal",
      Cp866OfUtf8("сервер резервный"),
      Cp866OfUtf8("ПрСя ёЁ"),
      Cp866OfUtf8("Щ-ф"),
      Cp866OfUtf8("Route 2:5020/77.1 ; маршрут через узел щ"),
  };
  std::vector<std::string> lines;
  kv::Document doc;
  for (const std::string& pattern : patterns) {
    const int m = static_cast<int>(pattern.size());
    std::string other = pattern;
    for (auto& c : other) c = static_cast<char>(Mates()[(unsigned char)c]);
    for (int size : {40, 80, 100, 130}) {
      for (bool lone : {false, true}) {
        for (int at = 0; at + m <= size; ++at) {
          lines.assign(m + 3, "");
          // A first line of another size sends the rest down the path for
          // lines one at a time.
          lines[1] = std::string(lone ? size + 1 : size, ' ');
          for (int j = 0; j < m; ++j) {
            std::string near = pattern;
            near[j] = '\x01';
            lines[j + 2] = std::string(size, ' ').replace(at, m, near);
          }
          lines[m + 2] = std::string(size, ' ').replace(at, m, other);
          kvtest::BuildDocument(doc, {lines.begin() + 1, lines.end()});
          int found = -1;
          ASSERT_EQ(kv::FindInLines(doc, 1, m + 2, kv::pc::CharsOf866(pattern),
                                    found),
                    m + 2)
              << pattern << " size " << size << " at " << at;
          ASSERT_EQ(found, at + 1) << pattern << " size " << size;
        }
      }
    }
  }
}

}  // namespace

namespace {

using kv::pc::Encoding;

// The search as a plain reading of its rule: each line's bytes folded to one
// case on their own (Latin and Russian letters; UTF-8's two-byte capitals
// with their lead), the folded pattern looked for in each line in turn.
std::string FoldedLine(Encoding e, std::string_view bytes) {
  std::string out(bytes);
  for (size_t i = 0; i < out.size(); ++i) {
    const std::u32string one = kv::pc::DecodeChars(e, bytes.substr(i, 1));
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 'A' && b <= 'Z') out[i] = static_cast<char>(b + 32);
    if (e == Encoding::kUtf8 || b < 0x80 || one.size() != 1) continue;
    const char32_t mate = RussianOrLatinMate(one[0]);
    if (mate && one[0] >= U'А' && one[0] <= U'Я') {
      std::string lower;
      kv::pc::EncodeChars(e, std::u32string(1, mate), lower);
      out[i] = lower[0];
    }
    if (one[0] == U'Ё') {
      std::string lower;
      kv::pc::EncodeChars(e, U"ё", lower);
      out[i] = lower[0];
    }
  }
  if (e != Encoding::kUtf8) return out;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) != 0xD0) continue;
    const auto c = static_cast<unsigned char>(bytes[i + 1]);
    if (c >= 0x90 && c <= 0x9F) {
      out[i + 1] = static_cast<char>(c + 0x20);
    } else if (c >= 0xA0 && c <= 0xAF) {
      out[i] = '\xD1';
      out[i + 1] = static_cast<char>(c - 0x20);
    } else if (c == 0x81) {
      out[i] = '\xD1';
      out[i + 1] = '\x91';
    } else {
      continue;
    }
    ++i;
  }
  return out;
}

int PlainFindInLines(const kv::Document& doc, int from, int to,
                     const std::u32string& pattern, int& at, int start) {
  at = 0;
  std::string bytes;
  if (pattern.empty() || !kv::pc::EncodeChars(doc.Encoding(), pattern, bytes))
    return 0;
  const std::string folded = FoldedLine(doc.Encoding(), bytes);
  for (int i = std::max(from, 1); i <= std::min(to, doc.UBound()); ++i) {
    const std::string_view content = doc.Content(i);
    size_t skip = 0;
    if (i == from && start > 1)
      skip = kv::pc::ByteOffsetOf(doc.Encoding(), content, start - 1);
    const size_t p = FoldedLine(doc.Encoding(), content).find(folded, skip);
    if (p == std::string::npos || skip > content.size()) continue;
    at = static_cast<int>(
             kv::pc::DecodeChars(doc.Encoding(), content.substr(0, p)).size()) +
         1;
    return i;
  }
  return 0;
}

// Documents in each encoding whose lines are partly the file's bytes end to
// end and partly edited: lines stored anew, lines split (the halves of one
// line's bytes), lines moved, fillers after the last; text of Latin and
// Russian letters in both cases, Ё and ё, bytes that are no character, lone
// CRs, lines short and long around the sieve's turns. Patterns are pieces of
// a line with their letters' case changed, pieces across a line's end (found
// only where they stand inside a line), and a few random characters; from
// every kind of start, with the wide and the narrow sieve.
TEST(FindInLines, AgreesWithThePlainSearchInEveryEncodingAndEditedDocument) {
  std::mt19937 rng(2026);
  auto any = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
  };
  const std::u32string letters = U"aAbBsSzZ;= 1АаБбПпРрЯяСсЙйЁёЮю\tЖжэЭ";
  int found = 0, rounds = 0;
  for (Encoding e : {Encoding::kCp866, Encoding::kUtf8, Encoding::kKoi8r,
                     Encoding::kCp1251}) {
    for (int round = 0; round < 1500; ++round, ++rounds) {
      const int small = round % 3 ? static_cast<int>(letters.size()) : 4;
      std::vector<std::string> lines;
      const int count = any(1, 14);
      for (int i = 0; i < count; ++i) {
        std::u32string chars;
        const int len = round % 5 == 0 ? any(60, 300) : any(0, 120);
        for (int k = 0; k < len; ++k) chars += letters[any(0, small - 1)];
        std::string bytes;
        ASSERT_TRUE(kv::pc::EncodeChars(e, chars, bytes));
        // A byte that is no character, and a lone CR, now and then.
        if (!bytes.empty() && any(0, 6) == 0)
          bytes[any(0, static_cast<int>(bytes.size()) - 1)] =
              static_cast<char>(any(0, 1) ? 0xD0 : 0x81);
        if (any(0, 9) == 0)
          bytes.insert(bytes.begin() + any(0, static_cast<int>(bytes.size())),
                       '\r');
        lines.push_back(bytes);
      }
      const kv::LineEnd end =
          round % 4 == 0 ? kv::LineEnd::kLf : kv::LineEnd::kCrLf;
      kv::Document doc;
      kvtest::BuildDocument(doc, lines, end, e);
      if (round % 2) {  // a last line without an end
        kv::LineRef r = doc.Ref(doc.UBound());
        r.end = kv::LineEnd::kNone;
        doc.SetRef(doc.UBound(), r);
      }
      // Edits: a line stored anew, a line split, two lines swapped.
      for (int k = any(0, 3); k > 0; --k) {
        const int i = any(1, doc.UBound());
        switch (any(0, 2)) {
          case 0:
            doc.SetRef(i, doc.Store(std::string(doc.Content(i)) + "zZ",
                                    doc.End(i), kv::LineKind::kNew));
            break;
          case 1: {
            const kv::LineRef whole = doc.Ref(i);
            kv::LineRef head = whole, tail = whole;
            head.size = whole.size / 2;
            tail.at += head.size;
            tail.size -= head.size;
            doc.Replace(i, 1, {head, tail});
            break;
          }
          default: {
            const int j = any(1, doc.UBound());
            const kv::LineRef r = doc.Ref(i);
            doc.SetRef(i, doc.Ref(j));
            doc.SetRef(j, r);
          }
        }
      }
      doc.Resize(doc.UBound() + any(0, 2));
      // The pattern.
      std::string bytes;
      const std::string all = kv::DocumentBytes(doc);
      const int kind = round % 5;
      if (kind < 3 && !all.empty()) {
        const std::string_view from = kind == 2
                                          ? std::string_view(all)
                                          : doc.Content(any(1, doc.UBound()));
        if (!from.empty()) {
          const int at = any(0, static_cast<int>(from.size()) - 1);
          bytes = std::string(from.substr(at, any(1, 40)));
        }
      }
      std::u32string pattern = kv::pc::DecodeChars(e, bytes);
      if (pattern.empty() || pattern.find(U'\n') != std::u32string::npos)
        for (int k = any(1, 3); k > 0; --k)
          pattern += letters[any(0, small - 1)];
      for (char32_t& c : pattern)
        if (any(0, 1) && RussianOrLatinMate(c)) c = RussianOrLatinMate(c);
      const int first = any(1, doc.UBound()), last = any(first, doc.UBound());
      const int start = round % 3 ? 1 : any(0, 130);
      int want = 0;
      const int expected =
          PlainFindInLines(doc, first, last, pattern, want, start);
      found += expected > 0;
      for (bool narrow : {false, true}) {
        kv::NarrowSieve = narrow;
        int at = -1;
        const int got = kv::FindInLines(doc, first, last, pattern, at, start);
        kv::NarrowSieve = false;
        ASSERT_EQ(got, expected)
            << "encoding " << static_cast<int>(e) << " round " << round
            << (narrow ? " narrow" : "");
        ASSERT_EQ(at, want)
            << "encoding " << static_cast<int>(e) << " round " << round;
      }
    }
  }
  EXPECT_GT(found, rounds / 3);
}

}  // namespace

namespace {

// A last line without an end, split between a UTF-8 lead and the byte after
// it: the halves lie end to end with nothing between, yet each folds as a
// line of its own, and a match never runs from one into the other.
TEST(FindInLines, HalvesOfASplitLineFoldApart) {
  kv::Document doc;
  kvtest::BuildDocument(doc,
                        {"; first line",
                         "x\xD0\xAF"
                         "q"},
                        kv::LineEnd::kLf, Encoding::kUtf8);
  kv::LineRef whole = doc.Ref(2);
  whole.end = kv::LineEnd::kNone;
  kv::LineRef head = whole, tail = whole;
  head.size = 2;
  tail.at += 2;
  tail.size -= 2;
  doc.Replace(2, 1, {head, tail});
  struct Case {
    std::string pattern;
    int line, at;
  } cases[] = {
      {"x\xD0", 2, 1},  // the lead alone ends the first half
      {"\xAF"
       "q",
       3, 1},
      {"\xD0\xAF", 0, 0},  // Я only across the split
      {"\xD1\x8F", 0, 0},  // nor я
  };
  for (const Case& c : cases) {
    int at = -1;
    EXPECT_EQ(
        kv::FindInLines(doc, 1, 3,
                        kv::pc::DecodeChars(Encoding::kUtf8, c.pattern), at),
        c.line)
        << c.pattern;
    EXPECT_EQ(at, c.at) << c.pattern;
  }
}

}  // namespace
