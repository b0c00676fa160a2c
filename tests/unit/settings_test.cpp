// Numeric settings: a plain number within its range is taken, anything else
// is a problem that keeps the program from starting.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/process/settings.h"

namespace {

// Reads the settings through a lookup that knows only KVEDIT_MEMORY and answers null, meaning
// unset, for every other name.
kv::pc::Settings WithMemory(const char* value) {
  return kv::pc::ReadSettings([&](const char* name) -> const char* {
    return std::string(name) == "KVEDIT_MEMORY" ? value : nullptr;
  });
}

TEST(Settings, MemoryTakesAPlainNumberWithinItsRange) {
  struct Case {
    const char* value;
    // 0 can mark a refusal because 0 is itself refused. Both limits are accepted and their
    // neighbours 33791 and 536870913 are not. Leading zeros do not change the value, and a number
    // too long for a long must be refused, not wrapped into range.
    long memory;  // 0: refused
  } cases[] = {
      {nullptr, 4194304},
      {"", 4194304},
      {"33792", 33792},
      {"4194304", 4194304},
      {"536870912", 536870912},
      {"0033792", 33792},
      {"1", 0},
      {"100", 0},
      {"10000", 0},
      {"33791", 0},
      {"536870913", 0},
      {"0", 0},
      {"-5", 0},
      {"+40000", 0},
      {"abc", 0},
      {"1e9", 0},
      {"0x100000", 0},
      {" 40000", 0},
      {"40000 ", 0},
      {"40000K", 0},
      {"4.5", 0},
      {"99999999999999999999999", 0},
  };
  for (const Case& c : cases) {
    // A std::string must not be built from a null pointer, so the unset case gets a label.
    std::string shown = c.value ? c.value : "(unset)";
    kv::pc::Settings s = WithMemory(c.value);
    if (c.memory) {
      EXPECT_EQ(s.memory, c.memory) << shown;
      EXPECT_EQ(s.problem, "") << shown;
    } else {
      // The message quotes the value exactly as given, blanks included, so " 40000" shows why it
      // was refused.
      EXPECT_EQ(s.problem,
                "KVEDIT_MEMORY must be a whole number of bytes from 33792 to "
                "536870912, not \"" +
                    shown + "\"")
          << shown;
    }
  }
}

}  // namespace

namespace {

// KVEDIT_ENCODING names the encoding of every document, case-insensitive;
// an unknown name is a problem naming the known ones.
TEST(Settings, EncodingTakesAKnownName) {
  // The refused flag is needed because an unset variable and an unknown name both leave the
  // encoding empty; only the problem text tells them apart.
  const struct {
    const char* value;
    std::optional<kv::pc::Encoding> encoding;
    bool refused;
  } cases[] = {{nullptr, std::nullopt, false},
               {"", std::nullopt, false},
               {"UTF8", kv::pc::Encoding::kUtf8, false},
               {"koi8-r", kv::pc::Encoding::kKoi8r, false},
               {"Windows-1251", kv::pc::Encoding::kCp1251, false},
               {"ibm866", kv::pc::Encoding::kCp866, false},
               {"latin1", std::nullopt, true},
               {" utf-8", std::nullopt, true}};
  for (const auto& c : cases) {
    auto s = kv::pc::ReadSettings([&](const char* name) -> const char* {
      return std::string(name) == "KVEDIT_ENCODING" ? c.value : nullptr;
    });
    EXPECT_EQ(s.encoding, c.encoding) << (c.value ? c.value : "unset");
    EXPECT_EQ(!s.problem.empty(), c.refused) << (c.value ? c.value : "unset");
    if (c.refused) {
      // Building a string from the value is possible here because the null case is not among the
      // refused ones.
      EXPECT_EQ(s.problem,
                "KVEDIT_ENCODING must be one of cp866 (ibm866, "
                "866), utf-8 (utf8), koi8-r (koi8r), cp1251 "
                "(windows-1251, 1251), not \"" +
                    std::string(c.value) + "\"");
    }
  }
}

}  // namespace
