// The randomised key test's mix, shared with the benchmark that runs a
// million of its keys: editing keys often, pop-ups now and then, undo and
// redo among them. Esc and F10 are left out so that a run goes on.
#pragma once

#include <string>
#include <vector>

#include "platform/console/keynames.h"
#include "platform/text/cp866.h"

namespace kvtest {

inline std::vector<kv::pc::RawKey> RandomKeyMix() {
  std::vector<kv::pc::RawKey> a;
  auto add = [&](const char* name, int weight) {
    for (int i = 0; i < weight; ++i) a.push_back(*kv::pc::KeyOfName(name));
  };
  for (unsigned char c : std::string("aZ ;=1") + kv::pc::Cp866OfUtf8("жЯ"))
    for (int i = 0; i < 3; ++i) a.push_back({c, 0, false});
  add("Left", 3), add("Right", 4), add("Home", 2), add("End", 3);
  add("Tab", 2), add("Backspace", 3), add("Del", 6), add("Alt-Backspace", 1);
  add("Up", 5), add("Down", 6), add("PgUp", 2), add("PgDn", 2);
  add("Ctrl-Home", 1), add("Ctrl-End", 1), add("Enter", 6), add("Ins", 2);
  add("Ctrl-Y", 3), add("Shift-Ins", 2), add("Ctrl-U", 1), add("F1", 1);
  add("F2", 1), add("F7", 1), add("F3", 1), add("Ctrl-Z", 3);
  add("Ctrl-R", 2);
  return a;
}

}  // namespace kvtest
