#include "platform/terminal/keydecode.h"

#include "platform/console/keycodes.h"
#include "platform/console/keynames.h"
#include "platform/text/cp866.h"

namespace kv::pc {

namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

RawKey Extended(int scan, bool shift = false) { return RawKey{0, scan, shift}; }

// The keys a sequence can name, and their PC extended codes plain, with
// Shift, with Ctrl and with Alt (Shift alone keeps the plain code for the
// cursor block and sets the shift flag).
enum Base {
  kF1 = 0,  // F1..F12 are 0..11
  kHome = 12,
  kUp,
  kPgUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPgDn,
  kIns,
  kDel,
  kNoKey,
};

struct Codes {
  int plain, shift, ctrl, alt;
};

// xterm's modifier parameter is 1 + these bits.
constexpr int kShiftBit = 1, kAltBit = 2, kCtrlBit = 4;

// Shift, Ctrl and Alt with F1..F10 run on from the first of each.
constexpr Codes F(int n) {
  return {scan::kF1 + n - 1, scan::kShiftF1 + n - 1, scan::kCtrlF1 + n - 1,
          scan::kAltF1 + n - 1};
}

const Codes kCodes[] = {
    F(1),
    F(2),
    F(3),
    F(4),
    F(5),
    F(6),
    F(7),
    F(8),
    F(9),
    F(10),
    {scan::kF11, scan::kShiftF11, scan::kCtrlF11, scan::kAltF11},
    {scan::kF12, scan::kShiftF11 + 1, scan::kCtrlF11 + 1, scan::kAltF11 + 1},
    {scan::kHome, scan::kHome, scan::kCtrlHome, scan::kAltHome},
    {scan::kUp, scan::kUp, scan::kCtrlUp, scan::kAltUp},
    {scan::kPgUp, scan::kPgUp, scan::kCtrlPgUp, scan::kAltPgUp},
    {scan::kLeft, scan::kLeft, scan::kCtrlLeft, scan::kAltLeft},
    {scan::kRight, scan::kRight, scan::kCtrlRight, scan::kAltRight},
    {scan::kEnd, scan::kEnd, scan::kCtrlEnd, scan::kAltEnd},
    {scan::kDown, scan::kDown, scan::kCtrlDown, scan::kAltDown},
    {scan::kPgDn, scan::kPgDn, scan::kCtrlPgDn, scan::kAltPgDn},
    {scan::kIns, scan::kIns, scan::kCtrlIns, scan::kAltIns},
    {scan::kDel, scan::kDel, scan::kCtrlDel, scan::kAltDel},
};

RawKey KeyOf(int base, int mods) {
  const Codes& c = kCodes[base];
  if (mods & kCtrlBit) return Extended(c.ctrl);
  if (mods & kAltBit) return Extended(c.alt);
  if (mods & kShiftBit) return Extended(c.shift, true);
  return Extended(c.plain);
}

// The key of ESC [ n ~ (and of rxvt's ESC [ n $ ^ @). The Linux console and
// rxvt number Shift+F3..Shift+F10 on from F12: those add Shift to mods.
int TildeKey(int n, int& mods) {
  switch (n) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kIns;
    case 3:
      return kDel;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPgUp;
    case 6:
      return kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return kF1 + n - 11;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return kF1 + 5 + n - 17;
    case 23:
    case 24:
      return kF1 + 10 + n - 23;
    case 25:
    case 26:
      mods |= kShiftBit;
      return kF1 + 2 + n - 25;
    case 28:
    case 29:
      mods |= kShiftBit;
      return kF1 + 4 + n - 28;
    case 31:
    case 32:
    case 33:
    case 34:
      mods |= kShiftBit;
      return kF1 + 6 + n - 31;
  }
  return kNoKey;
}

// The key of a final letter: cursor keys, Home, End, F1-F4.
int LetterKey(char final) {
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return kF1 + final - 'P';
  }
  return kNoKey;
}

// A key with no extended code of its own: what the PC reports for it.
RawKey CharKey(unsigned char byte) {
  switch (byte) {
    case 0:
      return Extended(scan::kCtrlAt);
    case ascii::kBackspace:
    case ascii::kDelete:
      return RawKey{ascii::kBackspace, scan::kBackspace, false};
    case ascii::kTab:
      return RawKey{ascii::kTab, scan::kTab, false};
    case ascii::kEnter:
      return RawKey{ascii::kEnter, scan::kEnter, false};
    case ascii::kEsc:
      return RawKey{ascii::kEsc, scan::kEsc, false};
  }
  return RawKey{byte, 0, false};
}

// One character of text at the front of bytes (not a control): its code
// page 866 byte as a key.
Decoded TextChar(const KeyTable& table, std::string_view bytes, bool complete,
                 RawKey& key, size_t& used) {
  unsigned char lead = bytes[0];
  if (lead < 0x80 || !table.utf8) {
    key = CharKey(lead);
    used = 1;
    return Decoded::kKey;
  }
  size_t length = lead >= 0xF0 && lead < 0xF5   ? 4
                  : lead >= 0xE0 && lead < 0xF0 ? 3
                  : lead >= 0xC2 && lead < 0xE0 ? 2
                                                : 0;
  used = 1;
  if (length == 0) return Decoded::kRefused;
  char32_t cp = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) {
      if (complete) return Decoded::kRefused;
      used = 0;
      return Decoded::kNeedMore;
    }
    unsigned char b = bytes[i];
    if ((b & 0xC0) != 0x80) return Decoded::kRefused;
    cp = (cp << 6) | (b & 0x3F);
  }
  used = length;
  static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return Decoded::kRefused;
  int byte = ByteOf(cp);
  // A character code page 866 lacks is the text alone (a document in
  // another encoding may hold it); one that stands for a control
  // character is not text.
  if (byte < 0) {
    key = RawKey{0, 0, false, cp};
    return Decoded::kKey;
  }
  if (byte < 0x20 || byte == 0x7F) return Decoded::kRefused;
  key = RawKey{byte, 0, false, cp};
  return Decoded::kKey;
}

// An X10 mouse report: CSI M and three bytes from i on (each a UTF-8
// character when a program left mode 1005 on), taken whole without a key;
// cut, it waits, and after the delay what came of it is dropped.
Decoded MouseReport(const KeyTable& table, std::string_view bytes, size_t i,
                    bool complete, size_t& used) {
  for (int k = 0; k < 3 && i < bytes.size(); ++k) {
    unsigned char b = bytes[i];
    i += table.utf8 && b >= 0xC2 && b < 0xE0 ? 2 : 1;
    if (k == 2 && i <= bytes.size()) {
      used = i;
      return Decoded::kNothing;
    }
  }
  if (!complete) return Decoded::kNeedMore;
  used = bytes.size();
  return Decoded::kNothing;
}

// A CSI sequence whose parameters begin at start (after ESC [ or C1 CSI):
// used is set when the sequence is whole; kNeedMore otherwise.
Decoded Csi(const KeyTable& table, std::string_view bytes, size_t start,
            bool complete, RawKey& key, size_t& used) {
  if (bytes.size() <= start) return Decoded::kNeedMore;
  // The Linux console's F1-F5: ESC [ [ A .. E.
  if (bytes[start] == '[') {
    if (bytes.size() <= start + 1) return Decoded::kNeedMore;
    used = start + 2;
    char letter = bytes[start + 1];
    if (letter < 'A' || letter > 'E') return Decoded::kNothing;
    key = KeyOf(kF1 + letter - 'A', 0);
    return Decoded::kKey;
  }
  if (bytes[start] == 'M')
    return MouseReport(table, bytes, start + 1, complete, used);
  int params[2] = {0, 0};
  int count = 0;  // parameters begun
  bool privateMarker = false;
  size_t i = start;
  for (; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c >= '0' && c <= '9') {
      if (count == 0) count = 1;
      if (count <= 2 && params[count - 1] < 10000)
        params[count - 1] = params[count - 1] * 10 + (c - '0');
    } else if (c == ';') {
      count = count == 0 ? 2 : count + 1;
    } else if (c >= '<' && c <= '?') {
      privateMarker = true;
    } else if (c == '$' && count > 0) {
      break;  // rxvt's Shift form ends in '$'
    } else if (c >= 0x20 && c <= 0x2F) {
      continue;  // intermediates
    } else {
      break;
    }
  }
  if (i >= bytes.size()) return Decoded::kNeedMore;
  used = i + 1;
  char final = bytes[i];
  if (final < 0x24 || final > 0x7E || privateMarker) return Decoded::kNothing;
  int first = count >= 1 && params[0] > 0 ? params[0] : 1;
  int mods = count >= 2 && params[1] > 0 ? params[1] - 1 : 0;
  // The '~' family names its key by number; without one it is no key.
  bool numbered = final == '~' || final == '$' || final == '^' || final == '@';
  if (numbered && count == 0) return Decoded::kNothing;
  int base = kNoKey;
  switch (final) {
    case '~':
      base = TildeKey(first, mods);
      break;
    case '$':
      mods = kShiftBit;
      base = TildeKey(first, mods);
      break;
    case '^':
      mods = kCtrlBit;
      base = TildeKey(first, mods);
      break;
    case '@':
      mods = kCtrlBit | kShiftBit;
      base = TildeKey(first, mods);
      break;
    case 'Z':
      key = Extended(scan::kTab);  // Shift+Tab
      return Decoded::kKey;
    case 'a':
    case 'b':
    case 'c':
    case 'd':
      // rxvt's Shift with the cursor keys.
      base = LetterKey(final - 'a' + 'A'), mods = kShiftBit;
      break;
    default:
      base = LetterKey(final);
  }
  if (base == kNoKey) return Decoded::kNothing;
  key = KeyOf(base, mods);
  return Decoded::kKey;
}

// ESC O x: the cursor keys and F1-F4 in application mode, and the keypad.
Decoded Ss3(std::string_view bytes, RawKey& key, size_t& used) {
  size_t i = 2;
  int mods = 0;
  while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i < 4)
    mods = mods * 10 + (bytes[i++] - '0');
  if (i >= bytes.size()) return Decoded::kNeedMore;
  mods = mods > 0 ? mods - 1 : 0;
  char x = bytes[i];
  used = i + 1;
  int base = LetterKey(x);
  if (base != kNoKey) {
    key = KeyOf(base, mods);
    return Decoded::kKey;
  }
  if (x >= 'a' && x <= 'd') {  // rxvt's Ctrl with the cursor keys
    key = KeyOf(LetterKey(x - 'a' + 'A'), kCtrlBit);
    return Decoded::kKey;
  }
  // The keypad in application mode: its digits and signs, and Enter.
  if (x == 'M') {
    key = CharKey(ascii::kEnter);
    return Decoded::kKey;
  }
  static constexpr std::string_view kPad = "*+,-./0123456789";
  if (x >= 'j' && x <= 'y') {
    key = CharKey(kPad[x - 'j']);
    return Decoded::kKey;
  }
  if (x == 'X') {
    key = CharKey('=');
    return Decoded::kKey;
  }
  return Decoded::kNothing;
}

// The PC codes of Alt with the punctuation keys ("[" is left out: ESC [
// begins the terminal's sequences); 0 for another byte.
int AltPunctuationScan(unsigned char c) {
  switch (c) {
    case ']':
      return 27;
    case ';':
      return 39;
    case '\'':
      return 40;
    case '`':
      return 41;
    case '\\':
      return 43;
    case ',':
      return 51;
    case '.':
      return 52;
    case '/':
      return 53;
  }
  return 0;
}

// ESC and one more byte: Alt with a key.
bool AltKey(unsigned char c, RawKey& key) {
  if (int scan = AltLetterScan(static_cast<char>(c))) {
    key = Extended(scan);
  } else if (c == ascii::kDelete || c == ascii::kBackspace) {
    key = Extended(scan::kBackspace);  // Alt+Backspace
  } else if (c >= '1' && c <= '9') {
    key = Extended(scan::kAlt1 + c - '1');
  } else if (c == '0') {
    key = Extended(scan::kAlt0);
  } else if (c == '-') {
    key = Extended(scan::kAltMinus);
  } else if (c == '=') {
    key = Extended(scan::kAltEquals);
  } else if (c == ascii::kEnter) {
    key = Extended(scan::kEnter);  // Alt+Enter
  } else if (c == '\t') {
    key = Extended(scan::kAltTab);
  } else if (int punctuation = AltPunctuationScan(c)) {
    key = Extended(punctuation);
  } else {
    return false;
  }
  return true;
}

// The second byte of ESC P (DCS), ESC X (SOS), ESC ] (OSC), ESC ^ (PM) and
// ESC _ (APC), which begin a terminal string.
bool StringStart(char c) {
  return c == 'P' || c == 'X' || c == ']' || c == '^' || c == '_';
}

void OpenString(DecodeState& state) {
  state.inString = true;
  state.stringLeft = 0;
  state.stringChar = 0;
}

// Inside a terminal string: its bytes, up to and with its end, are taken
// without a key. BEL or ST (ESC \, and on a UTF-8 terminal U+009C or a
// 0x9C byte that continues no character) ends it; an ESC with anything but
// \ after it ends it too and begins the next key (a reply cut short must
// not swallow an arrow key): used is then 0 when nothing came before it.
Decoded StringBytes(const KeyTable& table, std::string_view bytes,
                    bool complete, DecodeState& state, size_t& used) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char b = bytes[i];
    if (table.utf8 && state.stringLeft > 0 && (b & 0xC0) == 0x80) {
      state.stringChar = (state.stringChar << 6) | (b & 0x3F);
      if (--state.stringLeft == 0 && state.stringChar == 0x9C) {
        state.inString = false;
        used = i + 1;
        return Decoded::kNothing;
      }
      continue;
    }
    state.stringLeft = 0;
    size_t end = 0;  // past the string's last byte, when it ends here
    if (b == '\a' || (table.utf8 && b == 0x9C)) {
      end = i + 1;
    } else if (b == kEsc) {
      if (i + 1 == bytes.size()) {
        // Perhaps the first half of ST: wait, unless the quiet has come.
        if (complete) break;
        used = i;
        return i == 0 ? Decoded::kNeedMore : Decoded::kNothing;
      }
      end = bytes[i + 1] == '\\' ? i + 2 : i;
    } else if (table.utf8 && b >= 0xC2 && b < 0xF5) {
      state.stringLeft = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
      state.stringChar = b & (0x3F >> state.stringLeft);
      continue;
    } else {
      continue;
    }
    state.inString = false;
    used = end;
    return Decoded::kNothing;
  }
  used = bytes.size();
  return Decoded::kNothing;
}

// Outside a paste, a key that begins with ESC.
Decoded EscapeKey(const KeyTable& table, std::string_view bytes, bool complete,
                  DecodeState& state, RawKey& key, size_t& used) {
  if (bytes.starts_with(kPasteStart)) {
    state.inPaste = true;
    state.afterCr = false;
    used = kPasteStart.size();
    key = Extended(scan::kPasteBegin);
    return Decoded::kKey;
  }
  // The terminal's own sequences first, the longest that matches.
  size_t best = 0;
  bool longer = false;  // bytes begin a longer sequence of the table
  for (const auto& [sequence, k] : table.sequences) {
    if (bytes.starts_with(sequence) && sequence.size() > best) {
      best = sequence.size();
      key = k;
    } else if (sequence.size() > bytes.size() && sequence.starts_with(bytes)) {
      longer = true;
    }
  }
  if (best > 0) {
    used = best;
    return Decoded::kKey;
  }
  bool markerCut =
      bytes.size() < kPasteStart.size() && kPasteStart.starts_with(bytes);
  if ((longer || markerCut) && !complete) return Decoded::kNeedMore;
  // A terminal's reply comes in one burst: a string begins only when more
  // than its two bytes came; typed alone they are Alt+P, Alt+X, Alt+], or
  // Esc and the character. An ESC after them is a key of its own.
  if (bytes.size() >= 2 && StringStart(bytes[1])) {
    if (bytes.size() == 2 && !complete) return Decoded::kNeedMore;
    if (bytes.size() > 2 && bytes[2] != kEsc) {
      OpenString(state);
      used = 2;
      return Decoded::kNothing;
    }
  }
  if (bytes.size() >= 2) {
    Decoded d = Decoded::kNeedMore;
    if (bytes[1] == '[') d = Csi(table, bytes, 2, complete, key, used);
    if (bytes[1] == 'O') d = Ss3(bytes, key, used);
    if (d != Decoded::kNeedMore) return d;
    // A cut sequence after the delay: Alt+O, or Esc and the rest as typed.
    if (bytes.size() == 2 && bytes[1] == 'O' && complete) {
      AltKey('O', key);
      used = 2;
      return Decoded::kKey;
    }
    if (bytes[1] != '[' && bytes[1] != 'O' && AltKey(bytes[1], key)) {
      used = 2;
      return Decoded::kKey;
    }
    if (!complete && (bytes[1] == '[' || bytes[1] == 'O'))
      return Decoded::kNeedMore;
  } else if (!complete) {
    return Decoded::kNeedMore;
  }
  key = CharKey(27);
  used = 1;
  return Decoded::kKey;
}

// A C1 control on a UTF-8 terminal, a byte 0x80..0x9F or its character
// U+0080..U+009F: its code, and in length its bytes; 0 for anything else.
// (In code page 866 these bytes are letters.)
int C1Of(std::string_view bytes, size_t& length) {
  unsigned char b = bytes[0];
  if (b >= 0x80 && b <= 0x9F) {
    length = 1;
    return b;
  }
  if (b == 0xC2 && bytes.size() >= 2) {
    unsigned char next = bytes[1];
    length = 2;
    if (next >= 0x80 && next <= 0x9F) return next;
  }
  return 0;
}

// A C1 control: CSI begins a sequence (cut, after the delay it is dropped);
// DCS, SOS, OSC, PM and APC begin a string; a stray ST is dropped; the rest
// stand for no key and are refused.
Decoded C1Control(const KeyTable& table, std::string_view bytes, int c1,
                  size_t length, bool complete, DecodeState& state, RawKey& key,
                  size_t& used) {
  switch (c1) {
    case 0x9B: {
      Decoded d = Csi(table, bytes, length, complete, key, used);
      if (d != Decoded::kNeedMore || !complete) return d;
      used = bytes.size();
      return Decoded::kNothing;
    }
    case 0x90:
    case 0x98:
    case 0x9D:
    case 0x9E:
    case 0x9F:
      OpenString(state);
      used = length;
      return Decoded::kNothing;
    case 0x9C:
      used = length;
      return Decoded::kNothing;
  }
  used = length;
  return Decoded::kRefused;
}

// Inside a paste: text, line ends as Enter, Tab; nothing else acts.
Decoded PastedKey(const KeyTable& table, std::string_view bytes, bool complete,
                  DecodeState& state, RawKey& key, size_t& used) {
  unsigned char b = bytes[0];
  bool afterCr = state.afterCr;
  state.afterCr = false;
  used = 1;
  if (b == kEsc) {
    if (bytes.starts_with(kPasteEnd)) {
      state.inPaste = false;
      used = kPasteEnd.size();
      key = Extended(scan::kPasteEnd);
      return Decoded::kKey;
    }
    if (bytes.size() < kPasteEnd.size() && kPasteEnd.starts_with(bytes)) {
      if (complete) {
        // The quiet ends the paste, and its cut end marker with it.
        state.inPaste = false;
        used = bytes.size();
        key = Extended(scan::kPasteEnd);
        return Decoded::kKey;
      }
      state.afterCr = afterCr;
      used = 0;
      return Decoded::kNeedMore;
    }
    return Decoded::kNothing;
  }
  if (b == '\r' || b == '\n') {
    if (b == '\n' && afterCr) return Decoded::kNothing;
    state.afterCr = b == '\r';
    key = CharKey(ascii::kEnter);
    return Decoded::kKey;
  }
  if (b == '\t') {
    key = CharKey(9);
    return Decoded::kKey;
  }
  // Other control characters in pasted text would act as commands.
  if (b < 0x20 || b == 0x7F) return Decoded::kNothing;
  Decoded d = TextChar(table, bytes, complete, key, used);
  if (d == Decoded::kNeedMore) state.afterCr = afterCr;
  return d;
}

}  // namespace

int WaitForMore(const DecodeState& state, bool pending, int escDelayMs) {
  if (state.inString) return kStringQuietMs;
  if (state.inPaste) return kPasteQuietMs;
  return pending ? escDelayMs : -1;
}

Decoded DecodeKey(const KeyTable& table, std::string_view bytes, bool complete,
                  DecodeState& state, RawKey& key, size_t& used) {
  used = 0;
  key = RawKey{};
  if (bytes.empty()) return Decoded::kNeedMore;
  if (state.inString) {
    Decoded d = StringBytes(table, bytes, complete, state, used);
    if (d == Decoded::kNeedMore || used > 0) return d;
    // The string ended at an ESC, which begins the next key.
  }
  Decoded d;
  size_t c1Length = 0;
  int c1 = 0;
  if (state.inPaste) {
    d = PastedKey(table, bytes, complete, state, key, used);
  } else if (bytes[0] == kEsc) {
    d = EscapeKey(table, bytes, complete, state, key, used);
  } else if (table.utf8 && (c1 = C1Of(bytes, c1Length)) != 0) {
    d = C1Control(table, bytes, c1, c1Length, complete, state, key, used);
  } else {
    d = TextChar(table, bytes, complete, key, used);
  }
  if (d == Decoded::kNeedMore) used = 0;
  return d;
}

void DecodeAll(const KeyTable& table, std::string& bytes, bool complete,
               DecodeState& state, std::deque<QueuedKey>& keys) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    RawKey key;
    size_t used = 0;
    std::string_view rest(bytes.data() + pos, bytes.size() - pos);
    Decoded d = DecodeKey(table, rest, complete, state, key, used);
    if (d == Decoded::kNeedMore) break;
    pos += used;
    if (d == Decoded::kKey) keys.push_back(QueuedKey{key, false});
    if (d == Decoded::kRefused) keys.push_back(QueuedKey{key, true});
  }
  bytes.erase(0, pos);
  if (complete) {
    // The quiet has come: what was open has ended, a paste with its mark.
    if (state.inPaste) keys.push_back(QueuedKey{Extended(scan::kPasteEnd)});
    state.inString = false;
    state.stringLeft = 0;
    state.inPaste = false;
    state.afterCr = false;
  }
}

}  // namespace kv::pc
