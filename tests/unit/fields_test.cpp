/*
 * Checks the screen's text fields against tables of exact strings, padding included. NumText makes
 * text of a number and RightField pads such text to a width; one test chains the two. The free
 * memory text stands apart, with a fixed width of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "screen/fields.h"

namespace {

TEST(Fields, NumText) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {0, ""},      {345678, "345678"},   {-12, "-12"},
      {1, "1"},     {4194304, "4194304"}, {32767, "32767"},
      {1.5, "1.5"}, {-0.25, "-0.25"},
  };
  for (const auto& c : cases) EXPECT_EQ(kv::NumText(c.x), c.text) << c.x;
}

// The sign of the width only turns the placeholder off: "12" pads alike at 5 and -5, while a zero
// at -5 leaves five blanks.
TEST(Fields, RightField) {
  const struct {
    const char* s;
    int w;
    const char* field;
  } cases[] = {
      {"", 5, "  ---"},   // zero shows the placeholder
      {"", -5, "     "},  // negative width: no placeholder
      {"0", 5, "  ---"},
      {"0.0", 4, " ---"},
      {"-0", 4, " ---"},
      {"abc", 5, "  ---"},  // not a number: zero
      {"0", 3, "---"},
      {"0", 2, "  "},  // no room for "---"
      {"0", 0, "0"},
      {"12", 5, "   12"},
      {"  12  ", 5, "   12"},
      {"12", -5, "   12"},
      {"0.5", 5, "  0.5"},
      {"12345", 5, "12345"},
      {"1234567", 5, "1234567"},  // never cut
      {"12abc", 7, "  12abc"},    // the number at the start decides
  };
  for (const auto& c : cases)
    EXPECT_EQ(kv::RightField(c.s, c.w), c.field) << '"' << c.s << "\" " << c.w;
}

TEST(Fields, SectionLineNumberField) {
  EXPECT_EQ(kv::RightField(kv::NumText(0), 5), "  ---");
  EXPECT_EQ(kv::RightField(kv::NumText(4), 5), "    4");
  EXPECT_EQ(kv::RightField(kv::NumText(32767), 5), "32767");
}

// From 1000000 on the count is divided by 1024 and the fraction dropped: 976.56 gives 976K.
// 2147483647 would need 2097151K, eight characters, so it is divided again to 2047M.
TEST(Fields, FreeMemoryText) {
  const struct {
    long n;
    const char* text;
  } cases[] = {
      {345678, "345.678"},     {98765, " 98.765"},   {5432, "  5.432"},
      {123, "   .123"},        {0, "   .   "},       {999999, "999.999"},
      {1000000, "   976K"},    {4194304, "  4096K"}, {1023999999, "999999K"},
      {2147483647, "  2047M"},  // more KiB than six columns hold
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kv::FreeMemoryText(c.n), c.text) << c.n;
    EXPECT_EQ(kv::FreeMemoryText(c.n).size(), 7u) << c.n;
  }
}

}  // namespace
