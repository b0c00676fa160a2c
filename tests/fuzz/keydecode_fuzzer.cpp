// Fuzzes the key decoder with any terminal bytes: every call takes at least
// one byte or waits for more, never more than it was given; once no more
// bytes are coming everything is taken; and bytes that arrive in two reads
// give the same keys as when they arrive in one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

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
std::string DecodeInReads(const KeyTable& table, const std::string& bytes,
                          size_t split) {
  DecodeState state;
  std::deque<QueuedKey> keys;
  std::string pending = bytes.substr(0, split);
  kv::pc::DecodeAll(table, pending, false, state, keys);
  pending += bytes.substr(split);
  kv::pc::DecodeAll(table, pending, false, state, keys);
  kv::pc::DecodeAll(table, pending, true, state, keys);
  Check(pending.empty(), "bytes left once no more are coming");
  return Keys(keys);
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
  return 0;
}
