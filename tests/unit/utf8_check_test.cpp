// IsUtf8, which takes sixteen bytes at a time while they are ASCII and
// two-byte sequences, against a plain reading of well-formed UTF-8: texts
// of ASCII, Cyrillic, three- and four-byte characters and broken bytes,
// each piece at every place around the blocks' edges.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/text/encoding.h"

namespace {

// Well-formed UTF-8, sequence by sequence: no overlong form, no surrogate,
// nothing past U+10FFFF.
bool PlainUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80                 ? 1
               : b >= 0xC2 && b <= 0xDF ? 2
               : b >= 0xE0 && b <= 0xEF ? 3
               : b >= 0xF0 && b <= 0xF4 ? 4
                                        : 0;
    if (n == 0 || i + n > s.size()) return false;
    char32_t cp = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n;
  }
  return true;
}

TEST(Utf8Check, AgreesWithThePlainReading) {
  std::mt19937 rng(8);
  const std::string pieces[] = {"a",
                                "Key = 1 ",
                                "\xD0\xB0",
                                "\xD1\x8F",
                                "\xC2\xA0",
                                "\xE2\x80\x94",
                                "\xF0\x9F\x98\x80",
                                "\xC0\xAF",
                                "\xC1\x80",
                                "\xED\xA0\x80",
                                "\x80",
                                "\xD0",
                                "\xBF",
                                "\xF5\x80\x80\x80",
                                "\xE0\x80\x80",
                                "\xFF"};
  int good = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string s;
    const int len = std::uniform_int_distribution<int>(0, 70)(rng);
    // Mostly the first five pieces (ASCII and Cyrillic), so that long
    // runs take the wide path before something else comes.
    while (static_cast<int>(s.size()) < len) {
      const int k = rng() % 20 < 18 ? rng() % 5 : rng() % 16;
      s += pieces[k];
    }
    const bool want = PlainUtf8(s);
    good += want;
    ASSERT_EQ(kv::pc::IsUtf8(s), want) << "round " << round;
  }
  EXPECT_GT(good, 5000);
}

}  // namespace
