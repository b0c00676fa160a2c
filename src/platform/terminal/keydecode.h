// Terminal input bytes -> the keys a PC keyboard would report. Pure: the
// terminal console feeds it what it read and a table of the terminal's own
// key sequences; nothing here touches a terminal.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console/console.h"

namespace kv::pc {

struct KeyTable {
  // The terminal's own sequences (from terminfo), tried before the common
  // xterm-style forms. Each starts with ESC.
  std::vector<std::pair<std::string, RawKey>> sequences;
  // Characters arrive as UTF-8; otherwise as code page 866 bytes.
  bool utf8 = true;
};

// What decoding carries from one read to the next.
struct DecodeState {
  bool inPaste = false;  // between ESC[200~ and ESC[201~
  bool afterCr = false;  // a pasted CR was just taken; an LF after it is not
  // A terminal string (DCS, SOS, OSC, PM, APC: a reply, never a key) is
  // being dropped up to its BEL or ST.
  bool inString = false;
  // On a UTF-8 terminal, the character of the string being read: its
  // continuation bytes still to come and its code so far (U+009C is ST).
  int stringLeft = 0;
  char32_t stringChar = 0;
};

// How long an open terminal string and an open paste wait in quiet before
// they are taken as ended.
constexpr int kStringQuietMs = 100;
constexpr int kPasteQuietMs = 2000;

// How long the console waits for more bytes before it tells DecodeAll that
// none are coming: an open string or paste its quiet time, bytes that begin
// a sequence the Esc delay; -1 (no limit) when nothing is open.
int WaitForMore(const DecodeState& state, bool pending, int escDelayMs);

enum class Decoded {
  kKey,       // key holds a key
  kNothing,   // bytes taken without a key (a marker, an unknown sequence)
  kRefused,   // a character code page 866 lacks: beep
  kNeedMore,  // the bytes begin a sequence; wait for more (or the Esc delay)
};

// Decodes the first key of bytes. used is how many bytes were taken (0 for
// kNeedMore). complete says no more bytes are coming soon (the wait of
// WaitForMore has passed): a lone ESC is then Esc, a cut sequence is taken
// as it stands, and what an open string holds is dropped.
Decoded DecodeKey(const KeyTable& table, std::string_view bytes, bool complete,
                  DecodeState& state, RawKey& key, size_t& used);

// A decoded key waiting to be read; a refused character waits as a beep.
struct QueuedKey {
  RawKey key;
  bool refused = false;  // no key: beep when it is reached
};

// Decodes the whole keys at the front of bytes onto keys and removes their
// bytes; a cut sequence at the end stays unless complete. Once complete,
// an open string or paste has ended.
void DecodeAll(const KeyTable& table, std::string& bytes, bool complete,
               DecodeState& state, std::deque<QueuedKey>& keys);

}  // namespace kv::pc
