#include "platform/terminal/terminal_keys.h"

#include <curses.h>
#include <term.h>

#include "platform/console/keycodes.h"

namespace kv::pc {

namespace {

struct Cap {
  const char* name;
  RawKey key;
};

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
    {"kri", {0, scan::kUp, true}},  // scroll back: Shift+Up on xterm
    {"kind", {0, scan::kDown, true}},
    {"kUP", {0, scan::kUp, true}},
    {"kDN", {0, scan::kDown, true}},
    {"kPRV5", {0, scan::kCtrlPgUp, false}},
    {"kNXT5", {0, scan::kCtrlPgDn, false}},
    {"kHOM5", {0, scan::kCtrlHome, false}},
    {"kEND5", {0, scan::kCtrlEnd, false}},
    {"kcbt", {0, scan::kTab, false}},
    {"kent", {ascii::kEnter, scan::kEnter, false}},
};

// The Shift+F-key (1..12) that the common forms make of a sequence, or 0.
int CommonShiftFKey(const std::string& sequence) {
  DecodeState state;
  RawKey key;
  size_t used = 0;
  if (DecodeKey(KeyTable{}, sequence, true, state, key, used) !=
          Decoded::kKey ||
      used != sequence.size() || key.ascii != 0)
    return 0;
  if (key.scan >= scan::kShiftF1 && key.scan < scan::kShiftF1 + 10)
    return key.scan - scan::kShiftF1 + 1;
  if (key.scan == scan::kShiftF11 || key.scan == scan::kShiftF11 + 1)
    return key.scan - scan::kShiftF11 + 11;
  return 0;
}

RawKey ShiftFKey(int n) {
  return RawKey{0, n <= 10 ? scan::kShiftF1 + n - 1 : scan::kShiftF11 + n - 11,
                true};
}

// A key's sequence that the decoder can match: single bytes (Backspace as
// DEL or BS) are the decoder's own.
bool Usable(const std::string& sequence) {
  return sequence.size() >= 2 && sequence[0] == '\x1b';
}

}  // namespace

KeyTable KeyTableOf(const CapabilityOf& capability, bool utf8) {
  KeyTable table;
  table.utf8 = utf8;
  for (const auto& cap : kCaps) {
    std::string seq = capability(cap.name);
    if (Usable(seq)) table.sequences.emplace_back(seq, cap.key);
  }
  // kfN is Shift+F(N - first): xterm's kf13 is Shift+F1, the Linux
  // console's kf13 Shift+F3 (its kf11 and kf12, Shift+F1 and Shift+F2, are
  // also the F11 and F12 keys, and stay those).
  int first = 0;
  for (int n = 13; n <= 24 && first == 0; ++n)
    if (int k = CommonShiftFKey(capability(("kf" + std::to_string(n)).c_str())))
      first = n - k;
  if (first == 0) return table;
  for (int k = 1; k <= 12; ++k) {
    if (first + k <= 12) continue;
    std::string seq = capability(("kf" + std::to_string(first + k)).c_str());
    if (Usable(seq)) table.sequences.emplace_back(seq, ShiftFKey(k));
  }
  return table;
}

KeyTable TerminfoKeyTable(bool utf8) {
  return KeyTableOf(
      [](const char* name) -> std::string {
        const char* s = tigetstr(const_cast<char*>(name));
        if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return "";
        return s;
      },
      utf8);
}

}  // namespace kv::pc
