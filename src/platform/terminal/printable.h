// Text from outside (file names, settings, TERM) made safe for the normal
// terminal screen: no byte of it can start a control sequence.
#pragma once

#include <string>
#include <string_view>

namespace kv::pc {

// text as UTF-8 with every control character in a visible escaped form: the
// C0 codes (\a \b \t \n \v \f \r \e, others \x01), DEL (\x7f), the C1 codes
// (U+0080 to U+009F as \u0080 ... \u009f) and each byte that is not part of
// valid UTF-8 (\x9b); a backslash is doubled so that the forms stay
// unambiguous.
std::string PrintableText(std::string_view text);

// Says text on standard error as one line after "kvedit: ", made printable.
void Say(std::string_view text);

}  // namespace kv::pc
