#include "platform/terminal_keys.h"

#include <curses.h>
#include <term.h>

namespace kv::pc {

namespace {

struct Cap {
  const char* name;
  RawKey key;
};

const Cap kCaps[] = {
    {"kf1", {0, 59, false}},    {"kf2", {0, 60, false}},
    {"kf3", {0, 61, false}},    {"kf4", {0, 62, false}},
    {"kf5", {0, 63, false}},    {"kf6", {0, 64, false}},
    {"kf7", {0, 65, false}},    {"kf8", {0, 66, false}},
    {"kf9", {0, 67, false}},    {"kf10", {0, 68, false}},
    {"kf11", {0, 133, false}},  {"kf12", {0, 134, false}},
    {"khome", {0, 71, false}},  {"kcuu1", {0, 72, false}},
    {"kpp", {0, 73, false}},    {"kcub1", {0, 75, false}},
    {"kcuf1", {0, 77, false}},  {"kend", {0, 79, false}},
    {"kcud1", {0, 80, false}},  {"knp", {0, 81, false}},
    {"kich1", {0, 82, false}},  {"kdch1", {0, 83, false}},
    {"kIC", {0, 82, true}},     {"kIC2", {0, 82, true}},
    {"kHOM5", {0, 119, false}}, {"kEND5", {0, 117, false}},
    {"kcbt", {0, 15, false}},   {"kent", {13, 28, false}},
};

}  // namespace

KeyTable TerminfoKeyTable(bool utf8) {
  KeyTable table;
  table.utf8 = utf8;
  for (const auto& cap : kCaps) {
    const char* s = tigetstr(const_cast<char*>(cap.name));
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) continue;
    std::string seq(s);
    // Single bytes (Backspace as DEL or BS) are the decoder's own.
    if (seq.size() < 2 || seq[0] != '\x1b') continue;
    table.sequences.emplace_back(seq, cap.key);
  }
  return table;
}

}  // namespace kv::pc
