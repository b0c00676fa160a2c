// Fixed-width number fields with "---" for zero.
#include "screen/fields.h"

#include <cmath>
#include <cstdio>

namespace kv {

namespace {

// Whether the number at the start of s (sign, digits, one decimal point) is
// zero; a text that does not start with a number reads as zero.
bool ReadsAsZero(const std::string& s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool point = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '1' && c <= '9') {
      return false;
    } else if (c != '0') {
      break;
    }
  }
  return true;
}

}  // namespace

std::string NumText(double x) {
  if (x == 0) return "";
  char text[32];
  if (x == std::trunc(x) && std::fabs(x) < 1e18)
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(x));
  else
    std::snprintf(text, sizeof text, "%.15g", x);
  return text;
}

std::string RightField(const std::string& s, int w) {
  size_t first = s.find_first_not_of(' ');
  std::string t = first == std::string::npos
                      ? std::string()
                      : s.substr(first, s.find_last_not_of(' ') - first + 1);
  bool placeholder = w >= 0;
  if (w < 0) w = -w;
  if (ReadsAsZero(t) && w > 0) {
    std::string field(w, ' ');
    if (placeholder && w >= 3) field.replace(w - 3, 3, "---");
    return field;
  }
  if (static_cast<int>(t.size()) < w) return std::string(w - t.size(), ' ') + t;
  return t;
}

std::string FreeMemoryText(long n) {
  if (n < 1000000) {
    std::string t = RightField(NumText(static_cast<double>(n)), -6);
    return t.substr(0, 3) + "." + t.substr(3, 3);
  }
  // Whole KiB in six columns; a pool beyond 999999 KiB goes on to MiB, GiB.
  const char* unit = "KMGT";
  long amount = n / 1024;
  while (amount > 999999 && unit[1] != '\0') amount /= 1024, ++unit;
  return RightField(NumText(static_cast<double>(amount)), -6) + *unit;
}

}  // namespace kv
