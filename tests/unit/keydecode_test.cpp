#include "platform/keydecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kv::pc::Decoded;
using kv::pc::DecodeState;
using kv::pc::KeyTable;
using kv::pc::QueuedKey;
using kv::pc::RawKey;

RawKey Ext(int scan, bool shift = false) { return RawKey{0, scan, shift}; }
RawKey Char(int ascii, int scan = 0) { return RawKey{ascii, scan, false}; }

std::string Show(const RawKey& k) {
  return "{" + std::to_string(k.ascii) + "," + std::to_string(k.scan) +
         (k.shift ? ",shift}" : "}");
}

// Part of what terminfo gives for xterm-256color (the console reads the rest).
KeyTable XtermTable() {
  KeyTable t;
  t.sequences = {{"\x1bOP", Ext(59)},
                 {"\x1b[24~", Ext(134)},
                 {"\x1bOH", Ext(71)},
                 {"\x1b[1;5H", Ext(119)},
                 {"\x1b[2;2~", Ext(82, true)}};
  return t;
}

struct Case {
  std::string bytes;
  RawKey key;
};

// Every case is one whole key: all of its bytes are taken.
TEST(KeyDecode, SequencesOfTheCommonTerminals) {
  const std::vector<Case> cases = {
      // F1-F12: xterm, rxvt and the Linux console forms.
      {"\x1bOP", Ext(59)},
      {"\x1bOQ", Ext(60)},
      {"\x1bOR", Ext(61)},
      {"\x1bOS", Ext(62)},
      {"\x1b[15~", Ext(63)},
      {"\x1b[17~", Ext(64)},
      {"\x1b[18~", Ext(65)},
      {"\x1b[19~", Ext(66)},
      {"\x1b[20~", Ext(67)},
      {"\x1b[21~", Ext(68)},
      {"\x1b[23~", Ext(133)},
      {"\x1b[24~", Ext(134)},
      {"\x1b[11~", Ext(59)},
      {"\x1b[14~", Ext(62)},
      {"\x1b[[A", Ext(59)},
      {"\x1b[[E", Ext(63)},
      // The cursor block, in normal and application mode.
      {"\x1b[A", Ext(72)},
      {"\x1bOA", Ext(72)},
      {"\x1b[B", Ext(80)},
      {"\x1bOB", Ext(80)},
      {"\x1b[C", Ext(77)},
      {"\x1b[D", Ext(75)},
      {"\x1bOD", Ext(75)},
      {"\x1b[H", Ext(71)},
      {"\x1bOH", Ext(71)},
      {"\x1b[1~", Ext(71)},
      {"\x1b[7~", Ext(71)},
      {"\x1b[F", Ext(79)},
      {"\x1bOF", Ext(79)},
      {"\x1b[4~", Ext(79)},
      {"\x1b[8~", Ext(79)},
      {"\x1b[5~", Ext(73)},
      {"\x1b[6~", Ext(81)},
      {"\x1b[2~", Ext(82)},
      {"\x1b[3~", Ext(83)},
      // Modified keys: xterm's parameter and rxvt's final byte.
      {"\x1b[1;5H", Ext(119)},
      {"\x1b[1;5F", Ext(117)},
      {"\x1b[7^", Ext(119)},
      {"\x1b[8^", Ext(117)},
      {"\x1b[2;2~", Ext(82, true)},
      {"\x1b[2$", Ext(82, true)},
      {"\x1b[1;2A", Ext(72, true)},
      {"\x1b[a", Ext(72, true)},
      {"\x1b[1;5A", Ext(141)},
      {"\x1bOd", Ext(115)},
      {"\x1b[1;3D", Ext(155)},
      {"\x1b[1;3B", Ext(160)},  // Alt+Down is A0h
      {"\x1b[6;3~", Ext(161)},
      {"\x1b[1;2P", Ext(84, true)},
      {"\x1b[15;5~", Ext(98)},
      {"\x1b[24;2~", Ext(136, true)},
      {"\x1b[Z", Ext(15)},
      // Alt: ESC and the key.
      {"\x1b\x7f", Ext(14)},
      {"\x1b\x08", Ext(14)},
      {"\x1bp", Ext(25)},
      {"\x1bP", Ext(25)},
      {"\x1by", Ext(21)},
      {"\x1b"
       "a",
       Ext(30)},
      {"\x1b"
       "1",
       Ext(120)},
      // Alt with punctuation: its own code, never Esc and a character.
      {"\x1b,", Ext(51)},
      {"\x1b.", Ext(52)},
      {"\x1b/", Ext(53)},
      {"\x1b;", Ext(39)},
      {"\x1b'", Ext(40)},
      {"\x1b`", Ext(41)},
      {"\x1b\\", Ext(43)},
      {"\x1b]", Ext(27)},
      {"\x1b\t", Ext(165)},
      // Keys that are characters, and the keypad in application mode.
      {"\x7f", Char(8, 14)},
      {"\x08", Char(8, 14)},
      {"\r", Char(13, 28)},
      {"\x1bOM", Char(13, 28)},
      {"\x1bOp", Char('0')},
      {"\t", Char(9, 15)},
      {"\x15", Char(21)},
      {"\x19", Char(25)},
      {"\x01", Char(1)},
      {"\n", Char(10)},
      {std::string(1, '\0'), Ext(3)},
      {"a", Char('a')},
      {"0", Char('0')},
      {" ", Char(' ')},
      // UTF-8 to code page 866.
      {"\xd0\x90", Char(0x80)},      // А
      {"\xd0\xaf", Char(0x9F)},      // Я
      {"\xd0\xb0", Char(0xA0)},      // а
      {"\xd1\x8f", Char(0xEF)},      // я
      {"\xd1\x91", Char(0xF1)},      // ё
      {"\xe2\x95\x90", Char(0xCD)},  // ═
      {"\xe2\x96\x91", Char(0xB0)},  // ░
  };
  KeyTable table = XtermTable();
  for (const auto& c : cases) {
    const std::string& bytes = c.bytes;
    DecodeState state;
    RawKey key;
    size_t used = 0;
    Decoded d = DecodeKey(table, bytes, false, state, key, used);
    SCOPED_TRACE(testing::PrintToString(bytes));
    ASSERT_EQ(d, Decoded::kKey);
    EXPECT_EQ(Show(key), Show(c.key));
    EXPECT_EQ(used, bytes.size());
  }
  // Without the terminal's table the common forms still decode.
  DecodeState state;
  RawKey key;
  size_t used = 0;
  EXPECT_EQ(DecodeKey(KeyTable{}, "\x1b[1;5H", false, state, key, used),
            Decoded::kKey);
  EXPECT_EQ(Show(key), Show(Ext(119)));
}

// The Esc delay: a cut sequence waits, and once the delay has passed what is
// there is taken as it stands.
TEST(KeyDecode, CutSequencesWaitThenStandAlone) {
  struct Cut {
    const char* bytes;
    std::vector<RawKey> afterDelay;
  };
  const std::vector<Cut> cases = {
      {"\x1b", {Char(27, 1)}},
      {"\x1b[", {Char(27, 1), Char('[')}},
      {"\x1b[1;5", {Char(27, 1), Char('['), Char('1'), Char(';'), Char('5')}},
      {"\x1bO", {Ext(24)}},  // Alt+O
      {"\x1b[20", {Char(27, 1), Char('['), Char('2'), Char('0')}},
      {"\xd0", {}},  // a cut UTF-8 character is refused
  };
  KeyTable table = XtermTable();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    DecodeState state;
    RawKey key;
    size_t used = 9;
    EXPECT_EQ(DecodeKey(table, c.bytes, false, state, key, used),
              Decoded::kNeedMore);
    EXPECT_EQ(used, 0u);
    std::string bytes = c.bytes;
    std::deque<QueuedKey> keys;
    DecodeAll(table, bytes, true, state, keys);
    EXPECT_TRUE(bytes.empty());
    std::vector<std::string> got, want;
    for (const auto& k : keys)
      if (!k.refused) got.push_back(Show(k.key));
    for (const auto& k : c.afterDelay) want.push_back(Show(k));
    EXPECT_EQ(got, want);
  }
}

TEST(KeyDecode, TheTerminalsOwnSequencesComeFirst) {
  KeyTable table;
  table.sequences = {{"\x1b[99~", Ext(82, true)}, {"\x1bxy", Ext(83)}};
  DecodeState state;
  RawKey key;
  size_t used = 0;
  EXPECT_EQ(DecodeKey(table, "\x1b[99~", false, state, key, used),
            Decoded::kKey);
  EXPECT_EQ(Show(key), Show(Ext(82, true)));
  // ESC x would be Alt+X, but it begins a sequence of the terminal's.
  EXPECT_EQ(DecodeKey(table, "\x1bx", false, state, key, used),
            Decoded::kNeedMore);
  EXPECT_EQ(DecodeKey(table, "\x1bxy", false, state, key, used), Decoded::kKey);
  EXPECT_EQ(Show(key), Show(Ext(83)));
  EXPECT_EQ(DecodeKey(table, "\x1bx", true, state, key, used), Decoded::kKey);
  EXPECT_EQ(Show(key), Show(Ext(45)));
}

TEST(KeyDecode, UnknownSequencesAndCharactersTakeTheirBytes) {
  KeyTable table = XtermTable();
  struct Odd {
    const char* bytes;
    Decoded result;
    size_t used;
  };
  const std::vector<Odd> cases = {
      {"\x1b[I", Decoded::kNothing, 3},        // focus in
      {"\x1b[<0;3;4M", Decoded::kNothing, 9},  // a mouse report
      {"\x1b[~", Decoded::kNothing, 3},        // no key number
      {"\x1b[99~", Decoded::kNothing, 5},
      {"\x1bOz", Decoded::kNothing, 3},
      {"\xe2\x82\xac", Decoded::kRefused, 3},  // € is not in code page 866
      {"\xe2\x98\xba", Decoded::kRefused, 3},  // ☺ shows byte 1: no text
      {"\x80", Decoded::kRefused, 1},          // a stray continuation byte
      {"\xc0\x80", Decoded::kRefused, 1},      // overlong
      {"\xd0"
       "a",
       Decoded::kRefused, 1},
      {"\xed\xa0\x80", Decoded::kRefused, 3},  // a surrogate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    DecodeState state;
    RawKey key;
    size_t used = 0;
    EXPECT_EQ(DecodeKey(table, c.bytes, false, state, key, used), c.result);
    EXPECT_EQ(used, c.used);
  }
  // However long, a sequence is taken whole.
  std::string noise = "\x1b[" + std::string(600, '1') + "z";
  std::deque<QueuedKey> keys;
  DecodeState state;
  DecodeAll(table, noise, false, state, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(noise.empty());
}

TEST(KeyDecode, CodePage866LocaleTakesBytesAsTheyAre) {
  KeyTable table;
  table.utf8 = false;
  DecodeState state;
  RawKey key;
  size_t used = 0;
  EXPECT_EQ(DecodeKey(table, "\x80\x81", false, state, key, used),
            Decoded::kKey);
  EXPECT_EQ(Show(key), Show(Char(0x80)));
  EXPECT_EQ(used, 1u);
}

std::vector<std::string> Shown(const std::deque<QueuedKey>& keys) {
  std::vector<std::string> out;
  for (const auto& k : keys)
    out.push_back(k.refused ? std::string("beep") : Show(k.key));
  return out;
}

TEST(KeyDecode, PasteIsTypedText) {
  KeyTable table = XtermTable();
  DecodeState state;
  std::deque<QueuedKey> keys;
  // Typed keys, a paste split over three reads, then a typed key.
  std::string bytes = "q\x1b[A\x1b[200~A\xd0\xb1\r";
  DecodeAll(table, bytes, false, state, keys);
  EXPECT_TRUE(state.inPaste);
  bytes += "\nb\rc\nd\r\n\r\ne\x19\x08\x01\x1b[A\t\xe2\x82\xac\x1b[2";
  DecodeAll(table, bytes, false, state, keys);
  EXPECT_EQ(bytes, "\x1b[2");
  bytes += "01~x";
  DecodeAll(table, bytes, false, state, keys);
  EXPECT_FALSE(state.inPaste);
  EXPECT_TRUE(bytes.empty());
  const std::string enter = Show(Char(13, 28));
  const std::vector<std::string> all = {
      Show(Char('q')), Show(Ext(72)), Show(Char('A')),
      Show(Char(0xA1)),  // б
      enter, Show(Char('b')), enter, Show(Char('c')), enter,
      Show(Char('d')), enter, enter,
      // Ctrl+Y, Backspace, ^A and the arrow's bytes do nothing in a paste.
      Show(Char('e')), Show(Char('[')), Show(Char('A')),
      Show(Char(9, 15)), "beep", Show(Char('x'))};
  EXPECT_EQ(Shown(keys), all);
}

}  // namespace
