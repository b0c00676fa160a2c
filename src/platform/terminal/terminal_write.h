// Writing to the terminal (standard output or error) so that a terminal that
// has stopped reading cannot keep the program from ending.
#pragma once

#include <string_view>

namespace kv::pc {

// Writes every byte to fd, waiting as long as it takes; once a signal has
// asked the program to end, a terminal that takes nothing for a second gets
// no more bytes in this run.
void TerminalWrite(int fd, std::string_view bytes);

}  // namespace kv::pc
