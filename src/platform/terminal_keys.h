// The key sequences of the terminal in use, as terminfo names them.
#pragma once

#include "platform/keydecode.h"

namespace kv::pc {

// The table of the current terminal (after setupterm or newterm).
KeyTable TerminfoKeyTable(bool utf8);

}  // namespace kv::pc
