// Names of keys, shared by the test key scripts and the --keys screen:
// "<Down>", "<F7>", "<Ctrl-Y>", "<Shift-Ins>", "<Alt-Backspace>", ...
#pragma once

#include <optional>
#include <string>

#include "platform/console/console.h"

namespace kv::pc {

// The raw key a name stands for (without the angle brackets).
std::optional<RawKey> KeyOfName(const std::string& name);

// The name of a raw key, or empty when it has none (a plain character).
std::string NameOfKey(const RawKey& key);

// The PC extended code of Alt with a letter (either case), 0 for a non-letter.
int AltLetterScan(char letter);

}  // namespace kv::pc
