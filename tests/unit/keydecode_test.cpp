#include "platform/terminal/keydecode.h"

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "platform/terminal/terminal_keys.h"

namespace {

using kv::pc::Decoded;
using kv::pc::DecodeKey;
using kv::pc::DecodeState;
using kv::pc::KeyTable;
using kv::pc::QueuedKey;
using kv::pc::RawKey;

RawKey Ext(int scan, bool shift = false) { return RawKey{0, scan, shift}; }
RawKey Char(int ascii, int scan = 0) { return RawKey{ascii, scan, false}; }

std::string Show(const RawKey& k) {
  return "{" + std::to_string(k.ascii) + "," + std::to_string(k.scan) +
         (k.shift ? ",shift" : "") +
         (k.ascii == 0 && k.text ? ",U+" + std::to_string(k.text) : "") + "}";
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
      {"\x1by", Ext(21)},
      {"\x1bl", Ext(38)},  // Alt+L
      {"\x1b"
       "e",
       Ext(18)},  // Alt+E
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
      // Characters code page 866 lacks are text of their own, which a
      // document in another encoding may hold.
      {"\xe2\x82\xac", Decoded::kKey, 3},  // €
      {"\xe2\x98\xba", Decoded::kKey, 3},  // ☺, no byte's glyph when typed
      {"\x80", Decoded::kRefused, 1},      // a stray continuation byte
      {"\xc0\x80", Decoded::kRefused, 1},  // overlong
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
      Show(Char('q')), Show(Ext(72)), Show(Ext(240)), Show(Char('A')),
      Show(Char(0xA1)),  // б
      enter, Show(Char('b')), enter, Show(Char('c')), enter, Show(Char('d')),
      enter, enter,
      // Ctrl+Y, Backspace, ^A and the arrow's bytes do nothing in a paste.
      Show(Char('e')), Show(Char('[')), Show(Char('A')), Show(Char(9, 15)),
      Show(RawKey{0, 0, false, U'\u20ac'}), Show(Ext(241)), Show(Char('x'))};
  EXPECT_EQ(Shown(keys), all);
}

// The keys of bytes that came at once, or a byte a read, and then the quiet
// (WaitForMore's time) that ends whatever is open.
std::vector<std::string> KeysOf(const KeyTable& table, const std::string& bytes,
                                bool byteByByte = false) {
  DecodeState state;
  std::deque<QueuedKey> keys;
  std::string pending;
  if (byteByByte) {
    for (char b : bytes) {
      pending += b;
      DecodeAll(table, pending, false, state, keys);
    }
  } else {
    pending = bytes;
    DecodeAll(table, pending, false, state, keys);
  }
  DecodeAll(table, pending, true, state, keys);
  EXPECT_TRUE(pending.empty());
  EXPECT_FALSE(state.inString || state.inPaste);
  return Shown(keys);
}

std::vector<std::string> Shown(const std::vector<RawKey>& keys) {
  std::vector<std::string> out;
  for (const auto& k : keys) out.push_back(Show(k));
  return out;
}

// What a terminal sends that is no key: its replies to a query (strings
// ended by ST or BEL), mouse and focus reports. None of it is a key, and a
// key after it is itself.
TEST(KeyDecode, TerminalRepliesAreNoKeys) {
  struct Reply {
    std::string bytes;
    std::vector<RawKey> keys;
    bool utf8 = true;
  };
  const RawKey up = Ext(72);
  const std::vector<Reply> cases = {
      {"\x1b]11;rgb:0000/0000/0000\x1b\\", {}},  // OSC: the background
      {"\x1b]11;rgb:0000/0000/0000\x07", {}},    // ... ended by BEL
      {"\x1bP1$r0m\x1b\\", {}},                  // DCS: a setting asked
      {"\x1bP>|XTerm(390)\x1b\\q", {Char('q')}},
      {"\x1bXsos\x1b\\", {}},
      {"\x1b^pm\x1b\\", {}},
      {"\x1b_Gi=1;OK\x1b\\", {}},  // APC: a graphics reply
      {"\x1b]11;rgb:00\x07\x1b]10;rgb:ff\x1b\\a", {Char('a')}},
      // Cut, the string ends in the quiet; an ESC in it begins a key.
      {"\x1b]11;rgb:0000/00", {}},
      {"\x1b]11;rgb:00\x1b[A", {up}},
      {"\x1b]11;rgb:00\x1b", {}},
      // Text in a string, Cyrillic included, is dropped with it.
      {"\x1b]l\xd0\x9f\xd1\x80\xd0\xb8\x07y", {Char('y')}},
      // On a UTF-8 terminal ST is also U+009C, or a 0x9C byte that is no
      // part of a character (\xd0\x9c is the letter M).
      {"\x1b]2;\xd0\x9cz\xc2\x9cy", {Char('y')}},
      {"\x1b]2;\xd0\x9cz\x9cy", {Char('y')}},
      // In code page 866 0x9C is a letter, and only ESC \ or BEL end it.
      {"\x1b]2;\x9cz\x07y", {Char('y')}, false},
      // C1 controls as a UTF-8 terminal sends them: CSI, OSC, DCS.
      {"\x9b"
       "A",
       {up}},
      {"\xc2\x9b"
       "A",
       {up}},
      {"\xc2\x9b"
       "1;5A",
       {Ext(141)}},
      {"\xc2\x9d"
       "11;rgb:0/0/0\xc2\x9cq",
       {Char('q')}},
      {"\x90zz\x1b\\q", {Char('q')}},
      {"\xc2\x9c", {}},  // a stray ST
      {"\x9b", {}},      // CSI cut short
      // In code page 866 0x9B is the letter Ы.
      {"\x9b"
       "A",
       {Char(0x9B), Char('A')},
       false},
      // Mouse reports: X10 (also with mode 1005's UTF-8 coordinates), SGR
      // press and release, urxvt's; focus in and out.
      {"\x1b[M !!", {}},
      {"\x1b[M !!b", {Char('b')}},
      {"\x1b[M \xc4\x80!x", {Char('x')}},
      {"\x1b[M !", {}},  // cut: dropped after the delay
      {"\x1b[<0;3;4M\x1b[<0;3;4m", {}},
      {"\x1b[<35;120;40M", {}},
      {"\x1b[32;3;4M", {}},
      {"\x1b[I\x1b[O", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    KeyTable table = XtermTable();
    table.utf8 = c.utf8;
    EXPECT_EQ(KeysOf(table, c.bytes), Shown(c.keys));
    EXPECT_EQ(KeysOf(table, c.bytes, true), Shown(c.keys));
  }
}

// ESC P, ESC X, ESC ], ESC ^ and ESC _ typed alone keep their meaning once
// the Esc delay has passed; only more bytes at once make them a string.
TEST(KeyDecode, StringIntroducersTypedAloneAreKeys) {
  struct Alone {
    std::string bytes;
    std::vector<RawKey> keys;
  };
  const RawKey esc = Char(27, 1);
  const std::vector<Alone> cases = {
      {"\x1bP", {Ext(25)}},  // Alt+P
      {"\x1bX", {Ext(45)}},  // Alt+X
      {"\x1b]", {Ext(27)}},  // Alt+]
      {"\x1b^", {esc, Char('^')}},
      {"\x1b_", {esc, Char('_')}},
      // An ESC after them is a key of its own, not a string.
      {"\x1bP\x1b[A", {Ext(25), Ext(72)}},
  };
  KeyTable table = XtermTable();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    DecodeState state;
    RawKey key;
    size_t used = 9;
    EXPECT_EQ(DecodeKey(table, c.bytes.substr(0, 2), false, state, key, used),
              Decoded::kNeedMore);
    std::string bytes = c.bytes;
    std::deque<QueuedKey> keys;
    DecodeAll(table, bytes, false, state, keys);
    DecodeAll(table, bytes, true, state, keys);
    EXPECT_EQ(Shown(keys), Shown(c.keys));
  }
  // More before the delay has passed: a string, dropped up to its end.
  DecodeState state;
  std::deque<QueuedKey> keys;
  std::string bytes = "\x1bP";
  DecodeAll(table, bytes, false, state, keys);
  bytes += "1$r";
  DecodeAll(table, bytes, false, state, keys);
  EXPECT_TRUE(state.inString);
  bytes += "0m\x1b\\\x19";
  DecodeAll(table, bytes, false, state, keys);
  EXPECT_EQ(Shown(keys), Shown(std::vector<RawKey>{Char(25)}));
}

TEST(KeyDecode, WaitsOnlyWhileSomethingIsOpen) {
  DecodeState nothing, string, paste;
  string.inString = true;
  paste.inPaste = true;
  EXPECT_EQ(kv::pc::WaitForMore(nothing, false, 40), -1);
  EXPECT_EQ(kv::pc::WaitForMore(nothing, true, 40), 40);
  EXPECT_EQ(kv::pc::WaitForMore(string, false, 40), 100);
  EXPECT_EQ(kv::pc::WaitForMore(string, true, 40), 100);
  EXPECT_EQ(kv::pc::WaitForMore(paste, false, 40), 2000);
  EXPECT_EQ(kv::pc::WaitForMore(paste, true, 40), 2000);
}

// A paste whose end marker never comes ends in the quiet: the keys after
// it act again.
TEST(KeyDecode, UnterminatedPasteEndsInTheQuiet) {
  KeyTable table = XtermTable();
  // The paste's marks come as keys of their own, the end one from the quiet.
  const std::vector<std::string> ab = {Show(Ext(240)), Show(Char('a')),
                                       Show(Char('b')), Show(Ext(241))};
  for (std::string cut : {"", "\x1b", "\x1b[20", "\x1b[201"}) {
    SCOPED_TRACE(testing::PrintToString(cut));
    DecodeState state;
    std::deque<QueuedKey> keys;
    std::string bytes = "\x1b[200~ab" + cut;
    DecodeAll(table, bytes, false, state, keys);
    EXPECT_TRUE(state.inPaste);
    EXPECT_EQ(bytes, cut);
    DecodeAll(table, bytes, true, state, keys);  // 2 s of quiet
    EXPECT_FALSE(state.inPaste);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(Shown(keys), ab);
    keys.clear();
    bytes = "\x1b[21~\x1b";  // F10, then Esc after the delay
    DecodeAll(table, bytes, false, state, keys);
    DecodeAll(table, bytes, true, state, keys);
    EXPECT_EQ(Shown(keys), Shown(std::vector<RawKey>{Ext(68), Char(27, 1)}));
  }
}

// Control keys arrive as their characters: Ctrl+A..Ctrl+Z and Ctrl+\ ] ^ _
// as 1..31 (Ctrl+H, Ctrl+I, Ctrl+M and Ctrl+[ are Backspace, Tab, Enter and
// Esc, the same bytes), Ctrl+@ as the PC's code 3.
TEST(KeyDecode, ControlKeysAreTheirCharacters) {
  KeyTable table = XtermTable();
  for (int c = 1; c <= 31; ++c) {
    SCOPED_TRACE(c);
    RawKey want = Char(c);
    if (c == 8) want = Char(8, 14);
    if (c == 9) want = Char(9, 15);
    if (c == 13) want = Char(13, 28);
    if (c == 27) want = Char(27, 1);
    EXPECT_EQ(KeysOf(table, std::string(1, char(c))),
              Shown(std::vector<RawKey>{want}));
  }
  EXPECT_EQ(KeysOf(table, std::string(1, '\0')),
            Shown(std::vector<RawKey>{Ext(3)}));
}

// The table the console builds on a terminal of that type, from the
// machine's terminfo entry.
KeyTable TerminalTable(const char* term) {
  int fd = open("/dev/null", O_WRONLY);
  int err = 0;
  bool ok = setupterm(const_cast<char*>(term), fd, &err) == OK;
  close(fd);
  EXPECT_TRUE(ok) << "no terminfo entry for " << term;
  if (!ok) return {};
  KeyTable table = kv::pc::TerminfoKeyTable(true);
  del_curterm(cur_term);
  cur_term = nullptr;
  return table;
}

RawKey ShiftF(int n) { return Ext(n <= 10 ? 83 + n : 124 + n, true); }

// The keys of this round as each terminal sends them, through its own
// table and the common forms.
TEST(KeyDecode, TheNewKeysOnEachTerminal) {
  std::vector<Case> xterm = {
      {"\x1b[1;2P", ShiftF(1)},     {"\x1b[1;2Q", ShiftF(2)},
      {"\x1b[1;2R", ShiftF(3)},     {"\x1b[1;2S", ShiftF(4)},
      {"\x1b[15;2~", ShiftF(5)},    {"\x1b[17;2~", ShiftF(6)},
      {"\x1b[18;2~", ShiftF(7)},    {"\x1b[19;2~", ShiftF(8)},
      {"\x1b[20;2~", ShiftF(9)},    {"\x1b[21;2~", ShiftF(10)},
      {"\x1b[23;2~", ShiftF(11)},   {"\x1b[24;2~", ShiftF(12)},
      {"\x1b[1;2A", Ext(72, true)}, {"\x1b[1;2B", Ext(80, true)},
      {"\x1b[5;5~", Ext(132)},      {"\x1b[6;5~", Ext(118)},
      {"\x1b[23~", Ext(133)},       {"\x1b[24~", Ext(134)},
  };
  // The Linux console and rxvt: Shift+F1 and Shift+F2 are the F11 and F12
  // keys' bytes, Shift+F3.. number on from them.
  std::vector<Case> vt220 = {
      {"\x1b[23~", Ext(133)},  {"\x1b[24~", Ext(134)},
      {"\x1b[25~", ShiftF(3)}, {"\x1b[26~", ShiftF(4)},
      {"\x1b[28~", ShiftF(5)}, {"\x1b[29~", ShiftF(6)},
      {"\x1b[31~", ShiftF(7)}, {"\x1b[32~", ShiftF(8)},
      {"\x1b[33~", ShiftF(9)}, {"\x1b[34~", ShiftF(10)},
  };
  std::vector<Case> rxvt = vt220;
  rxvt.insert(rxvt.end(), {{"\x1b[23$", ShiftF(11)},
                           {"\x1b[24$", ShiftF(12)},
                           {"\x1b[a", Ext(72, true)},
                           {"\x1b[b", Ext(80, true)},
                           {"\x1b[5^", Ext(132)},
                           {"\x1b[6^", Ext(118)},
                           {"\x1b[11^", Ext(94)}});  // Ctrl+F1
  std::vector<Case> console = vt220;
  console.insert(console.end(), {{"\x1b[[A", Ext(59)}, {"\x1b[[E", Ext(63)}});
  const std::map<std::string, std::vector<Case>> terminals = {
      {"xterm-256color", xterm},
      {"tmux-256color", xterm},
      {"screen-256color", xterm},
      {"rxvt", rxvt},
      {"linux", console}};
  for (const auto& [term, cases] : terminals) {
    KeyTable table = TerminalTable(term.c_str());
    for (const auto& c : cases) {
      SCOPED_TRACE(term + " " + testing::PrintToString(c.bytes));
      EXPECT_EQ(KeysOf(table, c.bytes), Shown(std::vector<RawKey>{c.key}));
    }
  }
}

// Which F-key the entries' kf13 and up stand for, read off the entries.
TEST(KeyDecode, TerminfoShiftFKeysFollowTheEntry) {
  auto find = [](const KeyTable& t, const std::string& seq) {
    for (const auto& [s, k] : t.sequences)
      if (s == seq) return Show(k);
    return std::string("none");
  };
  KeyTable xterm = TerminalTable("xterm-256color");
  EXPECT_EQ(find(xterm, "\x1b[1;2P"), Show(ShiftF(1)));
  EXPECT_EQ(find(xterm, "\x1b[21;2~"), Show(ShiftF(10)));
  EXPECT_EQ(find(xterm, "\x1b[24;2~"), Show(ShiftF(12)));
  EXPECT_EQ(find(xterm, "\x1b[1;2A"), Show(Ext(72, true)));
  EXPECT_EQ(find(xterm, "\x1b[5;5~"), Show(Ext(132)));
  EXPECT_EQ(find(xterm, "\x1b[1;5P"), "none");  // kf25: Ctrl+F1
  KeyTable console = TerminalTable("linux");
  EXPECT_EQ(find(console, "\x1b[23~"), Show(Ext(133)));  // kf11 stays F11
  EXPECT_EQ(find(console, "\x1b[25~"), Show(ShiftF(3)));
  EXPECT_EQ(find(console, "\x1b[34~"), Show(ShiftF(10)));
  KeyTable rxvt = TerminalTable("rxvt");
  EXPECT_EQ(find(rxvt, "\x1b[24$"), Show(ShiftF(12)));
  EXPECT_EQ(find(rxvt, "\x1b[11^"), "none");  // kf23: Ctrl+F1
  EXPECT_EQ(find(rxvt, "\x1b[a"), Show(Ext(72, true)));

  // An entry of a terminal the common forms do not know: the number is
  // read off the first kfN they do know, and without one none is taken.
  auto entry = [](std::map<std::string, std::string> caps) {
    return kv::pc::KeyTableOf(
        [caps](const char* name) {
          auto it = caps.find(name);
          return it == caps.end() ? std::string() : it->second;
        },
        true);
  };
  KeyTable odd = entry({{"kf13", "\x1b[99~"}, {"kf14", "\x1b[1;2Q"}});
  EXPECT_EQ(find(odd, "\x1b[99~"), Show(ShiftF(1)));
  KeyTable unknown = entry({{"kf13", "\x1b[99~"}, {"kf14", "\x1b[98~"}});
  EXPECT_TRUE(unknown.sequences.empty());
}

}  // namespace
