// Numeric settings: a plain number within its range is taken, anything else
// is a problem that keeps the program from starting.
#include <gtest/gtest.h>

#include <string>

#include "platform/settings.h"

namespace {

kv::pc::Settings WithMemory(const char* value) {
  return kv::pc::ReadSettings([&](const char* name) -> const char* {
    return std::string(name) == "KVEDIT_MEMORY" ? value : nullptr;
  });
}

TEST(Settings, MemoryTakesAPlainNumberWithinItsRange) {
  struct Case {
    const char* value;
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
    std::string shown = c.value ? c.value : "(unset)";
    kv::pc::Settings s = WithMemory(c.value);
    if (c.memory) {
      EXPECT_EQ(s.memory, c.memory) << shown;
      EXPECT_EQ(s.problem, "") << shown;
    } else {
      EXPECT_EQ(s.problem,
                "KVEDIT_MEMORY must be a whole number of bytes from 33792 to "
                "536870912, not \"" +
                    shown + "\"")
          << shown;
    }
  }
}

}  // namespace
