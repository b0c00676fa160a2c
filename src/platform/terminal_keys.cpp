/*
 * Asks terminfo for the byte sequence of each key in a fixed list and pairs the ones it gets with
 * the key record for the decoder. The terminal description must be loaded before the call, since
 * tigetstr reads the current one. A name the terminal lacks leaves no entry.
 */
#include "platform/terminal_keys.h"

#include <curses.h>
#include <term.h>

#include "platform/keycodes.h"

namespace kv::pc {

namespace {

struct Cap {
  const char* name;
  RawKey key;
};

// Names may share a key: kIC and kIC2 both give kIns with the flag set, and each one the terminal
// defines adds its own entry.
const Cap kCaps[] = {
    {"kf1", {0, scan::kF1, false}},
    {"kf2", {0, scan::kF2, false}},
    {"kf3", {0, scan::kF3, false}},
    {"kf4", {0, scan::kF4, false}},
    {"kf5", {0, scan::kF5, false}},
    {"kf6", {0, scan::kF6, false}},
    {"kf7", {0, scan::kF7, false}},
    {"kf8", {0, scan::kF8, false}},
    {"kf9", {0, scan::kF9, false}},
    {"kf10", {0, scan::kF10, false}},
    {"kf11", {0, scan::kF11, false}},
    {"kf12", {0, scan::kF12, false}},
    {"khome", {0, scan::kHome, false}},
    {"kcuu1", {0, scan::kUp, false}},
    {"kpp", {0, scan::kPgUp, false}},
    {"kcub1", {0, scan::kLeft, false}},
    {"kcuf1", {0, scan::kRight, false}},
    {"kend", {0, scan::kEnd, false}},
    {"kcud1", {0, scan::kDown, false}},
    {"knp", {0, scan::kPgDn, false}},
    {"kich1", {0, scan::kIns, false}},
    {"kdch1", {0, scan::kDel, false}},
    {"kIC", {0, scan::kIns, true}},
    {"kIC2", {0, scan::kIns, true}},
    {"kHOM5", {0, scan::kCtrlHome, false}},
    {"kEND5", {0, scan::kCtrlEnd, false}},
    {"kcbt", {0, scan::kTab, false}},
    {"kent", {ascii::kEnter, scan::kEnter, false}},
};

}  // namespace

KeyTable TerminfoKeyTable(bool utf8) {
  KeyTable table;
  table.utf8 = utf8;
  for (const auto& cap : kCaps) {
    const char* s = tigetstr(const_cast<char*>(cap.name));
    // tigetstr gives null for an absent capability and -1 for a name that is not a string
    // capability.
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) continue;
    std::string seq(s);
    // Single bytes (Backspace as DEL or BS) are the decoder's own.
    if (seq.size() < 2 || seq[0] != '\x1b') continue;
    table.sequences.emplace_back(seq, cap.key);
  }
  return table;
}

}  // namespace kv::pc
