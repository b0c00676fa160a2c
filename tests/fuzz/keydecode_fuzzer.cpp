// Fuzzes the key decoder with any terminal bytes: every call takes at least
// one byte or waits for more, never more than it was given; once no more
// bytes are coming everything is taken and nothing is left open; bytes that
// arrive in two reads give the same keys as when they arrive in one; the
// same bytes as a terminal string's text give no key, and in a paste no
// command. The seeds (keydecode_seeds.txt) hold the replies, reports and
// keys of the terminals.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/keycodes.h"
#include "platform/keydecode.h"

namespace {

using kv::pc::Decoded;
using kv::pc::DecodeState;
using kv::pc::KeyTable;
using kv::pc::QueuedKey;
using kv::pc::RawKey;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "keydecode_fuzzer: %s\n", what);
  std::abort();
}

// Part of what terminfo gives for xterm-256color and the Linux console.
KeyTable Table(bool utf8) {
  KeyTable t;
  t.utf8 = utf8;
  t.sequences = {
      {"\x1bOP", RawKey{0, 59, false}},   {"\x1b[24~", RawKey{0, 134, false}},
      {"\x1bOH", RawKey{0, 71, false}},   {"\x1b[1;5H", RawKey{0, 119, false}},
      {"\x1b[2;2~", RawKey{0, 82, true}}, {"\x1b[[A", RawKey{0, 59, false}},
      {"\x1b[A", RawKey{0, 72, false}}};
  return t;
}

std::string Keys(const std::deque<QueuedKey>& keys) {
  std::string out;
  for (const QueuedKey& k : keys)
    out += std::to_string(k.key.ascii) + "," + std::to_string(k.key.scan) +
           (k.key.shift ? "s" : "") + (k.refused ? "r" : "") + " ";
  return out;
}

// The keys of bytes given in two reads, the second from split on, the Esc
// delay passing only at the end.
std::deque<QueuedKey> KeysInReads(const KeyTable& table,
                                  const std::string& bytes, size_t split) {
  DecodeState state;
  std::deque<QueuedKey> keys;
  std::string pending = bytes.substr(0, split);
  kv::pc::DecodeAll(table, pending, false, state, keys);
  pending += bytes.substr(split);
  kv::pc::DecodeAll(table, pending, false, state, keys);
  kv::pc::DecodeAll(table, pending, true, state, keys);
  Check(pending.empty(), "bytes left once no more are coming");
  Check(!state.inString && !state.inPaste, "open once no more are coming");
  return keys;
}

std::string DecodeInReads(const KeyTable& table, const std::string& bytes,
                          size_t split) {
  return Keys(KeysInReads(table, bytes, split));
}

// bytes without what could end a terminal string or a paste: ESC, BEL and
// (for U+009C and a lone ST byte) 0x9C.
std::string Inert(const std::string& bytes) {
  std::string out = "0";  // a string begins only when more than ESC ] came
  for (char c : bytes)
    if (c != '\x1b' && c != '\a' && c != '\x9c') out += c;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  KeyTable table = Table(data[0] & 1);
  size_t split = data[1] % (size - 1);
  std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  // Key by key, as the decoder is driven.
  for (bool complete : {false, true}) {
    DecodeState state;
    std::string_view rest = bytes;
    while (!rest.empty()) {
      RawKey key;
      size_t used = 0;
      Decoded d = kv::pc::DecodeKey(table, rest, complete, state, key, used);
      if (d == Decoded::kNeedMore) {
        Check(!complete, "waits for more when no more are coming");
        Check(used == 0, "takes bytes while waiting for more");
        break;
      }
      Check(used >= 1 && used <= rest.size(), "takes no byte or too many");
      rest.remove_prefix(used);
    }
  }
  Check(DecodeInReads(table, bytes, 0) ==
            DecodeInReads(table, bytes, split % (bytes.size() + 1)),
        "two reads give other keys than one");

  // The same bytes as the text of a reply: none of it is a key, and the
  // key after the reply is itself.
  const std::string reply = "\x1b]" + Inert(bytes) + "\x1b\\z";
  std::deque<QueuedKey> keys =
      KeysInReads(table, reply, split % (reply.size() + 1));
  Check(keys.size() == 1 && keys[0].key.ascii == 'z' && !keys[0].refused,
        "a terminal string gives keys");

  // ... and as a paste: characters, Enter and Tab, never a command.
  const std::string paste = "\x1b[200~" + Inert(bytes) + "\x1b[201~\x1b[A";
  keys = KeysInReads(table, paste, split % (paste.size() + 1));
  Check(!keys.empty() && keys.back().key.scan == 72, "the key after a paste");
  keys.pop_back();
  // The paste's marks around it, and nothing but text between.
  Check(keys.size() >= 2 &&
            keys.front().key.scan == kv::pc::scan::kPasteBegin &&
            keys.back().key.scan == kv::pc::scan::kPasteEnd,
        "the marks of a paste");
  keys.pop_front();
  keys.pop_back();
  // (a character code page 866 lacks comes as its code point alone)
  for (const QueuedKey& k : keys)
    Check(k.refused || (k.key.ascii != 0 && k.key.ascii != 27) ||
              (k.key.ascii == 0 && k.key.scan == 0 && k.key.text != 0),
          "a command in a paste");
  return 0;
}
