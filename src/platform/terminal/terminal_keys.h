// The key sequences of the terminal in use, as terminfo names them.
#pragma once

#include <functional>
#include <string>

#include "platform/terminal/keydecode.h"

namespace kv::pc {

// A string capability of an entry by its terminfo name; empty when the
// entry lacks it.
using CapabilityOf = std::function<std::string(const char* name)>;

// The table of an entry. Its F-keys past F12 (kf13 and up) stand for
// Shift+F1 and on from a number that differs between terminals (kf13 on
// xterm, kf11 on the Linux console and rxvt): it is read off the first of
// them that the common forms know as a Shift+F-key, and without one they
// are left out.
KeyTable KeyTableOf(const CapabilityOf& capability, bool utf8);

// The table of the current terminal (after setupterm or newterm).
KeyTable TerminfoKeyTable(bool utf8);

}  // namespace kv::pc
