// Where two byte strings first differ, with a little around it: what a
// failed comparison of a saved file says instead of both files whole.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kvtest {

// Empty when got equals want.
inline std::string FirstDifference(const std::string& got,
                                   const std::string& want) {
  if (got == want) return "";
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const size_t from = at > 40 ? at - 40 : 0;
  return "first difference at byte " + std::to_string(at) + " of " +
         std::to_string(got.size()) + " (want " + std::to_string(want.size()) +
         ")\n  got:  " + ::testing::PrintToString(got.substr(from, 100)) +
         "\n  want: " + ::testing::PrintToString(want.substr(from, 100));
}

}  // namespace kvtest
