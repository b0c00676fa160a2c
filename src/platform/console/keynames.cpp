/*
 * Translates between key names in text and the key codes a console reports. Both directions search
 * one fixed table first and only then work the answer out by rule, as for Alt or Ctrl with a
 * letter. The two are not exact inverses: a key given as a numbered byte comes back under another
 * name or none, and a scan code or Shift state can be lost on the way.
 */
#include "platform/console/keynames.h"

#include <cctype>
#include <cstdlib>

#include "platform/console/keycodes.h"

namespace kv::pc {

namespace {

struct Named {
  const char* name;
  RawKey key;
};

// PC keyboard codes: characters as ascii, extended keys as 0 and a scan code.
const Named kNames[] = {
    {"Enter", {ascii::kEnter, scan::kEnter, false}},
    {"Esc", {ascii::kEsc, scan::kEsc, false}},
    {"Backspace", {ascii::kBackspace, scan::kBackspace, false}},
    {"Tab", {ascii::kTab, scan::kTab, false}},
    {"Space", {' ', scan::kSpace, false}},
    {"Ctrl-U", {ascii::kCtrlU, scan::kCtrlU, false}},
    {"Ctrl-Y", {ascii::kCtrlY, scan::kCtrlY, false}},
    {"F1", {0, scan::kF1, false}},
    {"F2", {0, scan::kF2, false}},
    {"F3", {0, scan::kF3, false}},
    {"F4", {0, scan::kF4, false}},
    {"F5", {0, scan::kF5, false}},
    {"F6", {0, scan::kF6, false}},
    {"F7", {0, scan::kF7, false}},
    {"F8", {0, scan::kF8, false}},
    {"F9", {0, scan::kF9, false}},
    {"F10", {0, scan::kF10, false}},
    {"F11", {0, scan::kF11, false}},
    {"F12", {0, scan::kF12, false}},
    {"Home", {0, scan::kHome, false}},
    {"Up", {0, scan::kUp, false}},
    {"PgUp", {0, scan::kPgUp, false}},
    {"Left", {0, scan::kLeft, false}},
    {"Right", {0, scan::kRight, false}},
    {"End", {0, scan::kEnd, false}},
    {"Down", {0, scan::kDown, false}},
    {"PgDn", {0, scan::kPgDn, false}},
    {"Ins", {0, scan::kIns, false}},
    {"Del", {0, scan::kDel, false}},
    {"Ctrl-End", {0, scan::kCtrlEnd, false}},
    {"Ctrl-Home", {0, scan::kCtrlHome, false}},
    {"Ctrl-PgUp", {0, scan::kCtrlPgUp, false}},
    {"Ctrl-PgDn", {0, scan::kCtrlPgDn, false}},
    {"Shift-Ins", {0, scan::kIns, true}},
    {"Paste-Begin", {0, scan::kPasteBegin, false}},
    {"Paste-End", {0, scan::kPasteEnd, false}},
    {"Shift-Up", {0, scan::kUp, true}},
    {"Shift-Down", {0, scan::kDown, true}},
    {"Shift-F1", {0, scan::kShiftF1, true}},
    {"Shift-F2", {0, scan::kShiftF1 + 1, true}},
    {"Shift-F3", {0, scan::kShiftF1 + 2, true}},
    {"Shift-F4", {0, scan::kShiftF1 + 3, true}},
    {"Shift-F5", {0, scan::kShiftF1 + 4, true}},
    {"Shift-F6", {0, scan::kShiftF1 + 5, true}},
    {"Shift-F7", {0, scan::kShiftF1 + 6, true}},
    {"Shift-F8", {0, scan::kShiftF1 + 7, true}},
    {"Shift-F9", {0, scan::kShiftF1 + 8, true}},
    {"Shift-F10", {0, scan::kShiftF1 + 9, true}},
    {"Alt-Backspace", {0, scan::kBackspace, false}},
};

// Extended codes of Alt+letter on the PC keyboard, 'A' to 'Z'.
const int kAltLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

}  // namespace

std::optional<RawKey> KeyOfName(const std::string& name) {
  // The table comes first, so Ctrl-U and Ctrl-Y carry their scan codes; the Ctrl rule below would
  // leave scan 0. Names here must match in case.
  for (const auto& n : kNames)
    if (name == n.name) return n.key;
  if (name.size() == 5 && name.rfind("Alt-", 0) == 0 &&
      std::isalpha(static_cast<unsigned char>(name[4]))) {
    // Either case of the letter gives the same key: Alt-x has index 23 and so scan code 45.
    int i = std::toupper(static_cast<unsigned char>(name[4])) - 'A';
    return RawKey{0, kAltLetter[i], false};
  }
  // Ctrl-A .. Ctrl-Z as their control characters.
  if (name.size() == 6 && name.rfind("Ctrl-", 0) == 0 &&
      std::isalpha(static_cast<unsigned char>(name[5]))) {
    // Ctrl-r gives 'R' - 'A' + 1 = 18.
    int c = std::toupper(static_cast<unsigned char>(name[5])) - 'A' + 1;
    return RawKey{c, 0, false};
  }
  // Byte-NNN: any code page 866 byte typed as a character.
  if (name.rfind("Byte-", 0) == 0) {
    int b = std::atoi(name.c_str() + 5);
    // A number outside this range falls through to the empty result.
    if (b >= 0 && b <= 255) return RawKey{b, 0, false};
  }
  return std::nullopt;
}

int AltLetterScan(char letter) {
  unsigned char c = static_cast<unsigned char>(letter);
  // In some locales isalpha accepts high bytes; refusing them first keeps the index within the 26
  // entries. 0 stands for no such key.
  if (c >= 0x80 || !std::isalpha(c)) return 0;
  return kAltLetter[std::toupper(c) - 'A'];
}

std::string NameOfKey(const RawKey& key) {
  // The first match wins, so 13 is named Enter before the Ctrl rule could make it Ctrl-M. For an
  // extended key the entry's ascii must be 0 too: scan 21 alone is Alt-Y, though the Ctrl-Y entry
  // also holds scan 21.
  for (const auto& n : kNames) {
    // A character key is known by its character alone.
    bool same = key.ascii != 0 ? n.key.ascii == key.ascii
                               : n.key.ascii == 0 && n.key.scan == key.scan &&
                                     n.key.shift == key.shift;
    if (same) return n.name;
  }
  // Shift that changes nothing (Shift+Left, a Shift+F-key known by its code
  // alone): the key's name either way.
  if (key.ascii == 0)
    for (const auto& n : kNames)
      if (n.key.ascii == 0 && n.key.scan == key.scan) return n.name;
  // An extended code not in the table can still be an Alt letter: scan 30 sits at index 0, which
  // gives Alt-A.
  if (key.ascii == 0) {
    for (int i = 0; i < 26; ++i)
      if (kAltLetter[i] == key.scan)
        return std::string("Alt-") + static_cast<char>('A' + i);
    return "";
  }
  if (key.ascii >= 1 && key.ascii <= 26)
    return std::string("Ctrl-") + static_cast<char>('A' + key.ascii - 1);
  // Other characters, such as a plain 'a', have no name and give an empty string.
  return "";
}

}  // namespace kv::pc
