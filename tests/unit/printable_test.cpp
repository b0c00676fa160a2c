// Text printed on the normal screen after the end: every control character
// in a visible form, everything else as it is.
#include <gtest/gtest.h>

#include "platform/terminal/printable.h"

namespace {

TEST(PrintableText, ControlCharactersAreEscaped) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"mail.cfg", "mail.cfg"},
      {"почта.cfg", "почта.cfg"},  // valid UTF-8 stays
      {"c\x1b]52;c;aGk=\a.cfg", "c\\e]52;c;aGk=\\a.cfg"},
      {"a\x1b]2;title\x1b\\.cfg", "a\\e]2;title\\e\\\\.cfg"},
      {std::string("n\0l\x01\x1f\x7f", 6), "n\\x00l\\x01\\x1f\\x7f"},
      {"\t\n\r\b\v\f", "\\t\\n\\r\\b\\v\\f"},
      {"\x9b"
       "31m",
       "\\x9b31m"},  // a raw C1 byte
      {"\xc2\x9b"
       "31m",
       "\\u009b31m"},  // U+009B, CSI, as UTF-8
      {"\xc2\x80\xc2\x9f\xc2\xa0", "\\u0080\\u009f\xc2\xa0"},
      {"\xc0\xaf", "\\xc0\\xaf"},                    // an overlong form
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xe2\x82", "\\xe2\\x82"},                    // cut at the end
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"a\\e", "a\\\\e"},
      {"\xa0\xe1", "\\xa0\\xe1"},  // code page 866 bytes are not UTF-8
  };
  for (const Case& c : cases)
    EXPECT_EQ(kv::pc::PrintableText(c.in), c.out) << c.out;
}

}  // namespace
