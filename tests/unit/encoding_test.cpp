// Documents in UTF-8, KOI8-R and CP1251: the tables against iconv, a line's
// characters in each encoding and back to its bytes, the recognition of
// each corpus document in each encoding, and the editor on such documents:
// search, typing, lines holding characters code page 866 lacks, the line
// buffer between encodings, the byte-order mark.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "document/document.h"
#include "document_fixture.h"
#include "editor_harness.h"
#include "iconv_fixture.h"
#include "platform/encoding.h"

namespace {

namespace fs = std::filesystem;
using doctest::Get;
using doctest::Put;
using edtest::EditorRun;
using kv::pc::Encoding;
using namespace std::string_literals;

using icvtest::kEncodings;

using icvtest::Iconv;

std::string Cp866(const std::string& utf8) { return kv::pc::Cp866OfUtf8(utf8); }

TEST(EncodingTables, EachCharacterAgreesWithIconv) {
  for (const auto& e : kEncodings) {
    SCOPED_TRACE(e.iconvName);
    int lacking = 0;
    for (int b = 1; b <= 0xFF; ++b) {
      const std::string one(1, static_cast<char>(b));
      // iconv's 866 has no glyphs for the control codes: they are ASCII.
      auto theirs = Iconv(one, "CP866", e.iconvName);
      if (!kv::pc::Encodable(e.encoding, static_cast<unsigned char>(b))) {
        ++lacking;
        continue;
      }
      ASSERT_TRUE(theirs) << "byte " << b;
      EXPECT_EQ(kv::pc::Encode(e.encoding, one), *theirs) << "byte " << b;
      std::string back;
      kv::pc::DecodeInto(e.encoding, *theirs, back);
      EXPECT_EQ(back, one) << "byte " << b;
    }
    // What each lacks of code page 866: KOI8-R the Ukrainian and
    // Belarusian letters, numero and currency sign; CP1251 the box
    // drawing; and outside code page 866 itself the placeholder.
    const int expected = e.encoding == Encoding::kCp866   ? 0
                         : e.encoding == Encoding::kUtf8  ? 1
                         : e.encoding == Encoding::kKoi8r ? 9
                                                          : 51;
    EXPECT_EQ(lacking, expected);
  }
}

TEST(EncodingTables, CharactersCodePage866LacksBecomeOnePlaceholderEach) {
  const char P = static_cast<char>(kv::pc::kPlaceholder);
  const struct {
    Encoding e;
    std::string bytes, text;
  } kCases[] = {
      {Encoding::kUtf8, "a\u2014b\u00ABc\u00BB\u20AC\U0001F600",
       "a"s + P + "b" + P + "c" + P + P + P},
      {Encoding::kUtf8, "\u00E9\u0416", P + Cp866("Ж")},
      // Broken sequences: each byte on its own, the letters after kept.
      {Encoding::kUtf8, "\xD0\xFF\xE2\x80", std::string(4, P)},
      {Encoding::kUtf8, "\xC0\xAF\xED\xA0\x80x", std::string(5, P) + "x"},
      {Encoding::kUtf8, "\xD0\x00\x96"s, std::string(2, P)},  // NUL breaks
      {Encoding::kCp1251, "\x96\x97\xAB\xBB\x98\xC6",
       std::string(5, P) + Cp866("Ж")},
      {Encoding::kKoi8r, "\x94\xF6", P + Cp866("Ж")},
  };
  for (const auto& c : kCases) {
    std::string text;
    kv::pc::DecodeInto(c.e, c.bytes, text);
    EXPECT_EQ(text, c.text) << kv::pc::EncodingName(c.e) << " "
                            << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(kv::pc::CharacterCount(c.e, c.bytes),
              c.text.size() + (c.bytes.find('\0') != std::string::npos));
  }
}

TEST(EncodingNames, AliasesInAnyCase) {
  const struct {
    const char* name;
    std::optional<Encoding> e;
  } kCases[] = {{"cp866", Encoding::kCp866},
                {"IBM866", Encoding::kCp866},
                {"866", Encoding::kCp866},
                {"UTF-8", Encoding::kUtf8},
                {"utf8", Encoding::kUtf8},
                {"Koi8-R", Encoding::kKoi8r},
                {"koi8r", Encoding::kKoi8r},
                {"CP1251", Encoding::kCp1251},
                {"Windows-1251", Encoding::kCp1251},
                {"1251", Encoding::kCp1251},
                {"latin1", std::nullopt},
                {"", std::nullopt},
                {"utf-16", std::nullopt}};
  for (const auto& c : kCases) {
    Encoding e = Encoding::kCp866;
    EXPECT_EQ(kv::pc::EncodingOfName(c.name, e), c.e.has_value()) << c.name;
    if (c.e) {
      EXPECT_EQ(e, *c.e) << c.name;
    }
  }
}

// Each Cyrillic corpus document in each encoding is told right; one without
// a byte past ASCII, and a short text the detector cannot tell, are code
// page 866 for want of evidence.
TEST(Recognition, EachCorpusDocumentInEachEncoding) {
  const fs::path corpus = fs::path(KVEDIT_SOURCE_DIR) / "tests" / "corpus";
  for (const char* name : {"stamp.ru", "FDSETUP.DEF", "Russian.isl",
                           "mc-event-README.ru", "mc.1.ru", "smb.conf.default",
                           "php.ini-development", "netrtwlans.inf"}) {
    const std::string cp866 = Get((corpus / name).string());
    const bool ascii = cp866.find_first_of(std::string(
                           "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B"
                           "\x8C\x8D\x8E\x8F\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7"
                           "\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF\xE0\xE1\xE2\xE3"
                           "\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE"
                           "\xEF")) == std::string::npos;
    for (const auto& e : kEncodings) {
      auto bytes = Iconv(cp866, "CP866", e.iconvName);
      ASSERT_TRUE(bytes) << name << " in " << e.iconvName;
      EXPECT_EQ(kv::pc::RecognizeEncoding(*bytes),
                ascii ? Encoding::kCp866 : e.encoding)
          << name << " in " << e.iconvName;
      EXPECT_EQ(kv::pc::ToldEncoding(*bytes),
                ascii ? std::nullopt : std::optional(e.encoding))
          << name << " in " << e.iconvName;
    }
  }
  for (const std::string& text : {"Name=\xC4\xC5\xC6\r\n"s, "\x80\r\n"s,
                                  "a\xC0z\n"s, ""s, "plain ASCII = 1\n"s}) {
    EXPECT_EQ(kv::pc::RecognizeEncoding(text), Encoding::kCp866)
        << ::testing::PrintToString(text);
    // For want of evidence: nothing told.
    EXPECT_EQ(kv::pc::ToldEncoding(text), std::nullopt)
        << ::testing::PrintToString(text);
  }
  // Well-formed UTF-8 only: one stray byte and it is not.
  auto utf8 = *Iconv(Get((corpus / "stamp.ru").string()), "CP866", "UTF-8");
  EXPECT_EQ(kv::pc::RecognizeEncoding(utf8), Encoding::kUtf8);
  EXPECT_NE(kv::pc::RecognizeEncoding(utf8 + "\xD0"), Encoding::kUtf8);
  // Bytes after a Ctrl+Z are not text.
  EXPECT_EQ(kv::pc::RecognizeEncoding(utf8 + "\x1a\xFF"), Encoding::kUtf8);
}

// The code point of each character of utf8 (well-formed), by iconv.
std::u32string CodePoints(const std::string& utf8) {
  const std::string le = *Iconv(utf8, "UTF-8", "UTF-32LE");
  std::u32string out;
  for (size_t i = 0; i + 4 <= le.size(); i += 4) {
    char32_t c = 0;
    for (int k = 3; k >= 0; --k)
      c = (c << 8) | static_cast<unsigned char>(le[i + k]);
    out += c;
  }
  return out;
}

constexpr char32_t Raw(unsigned char b) { return kv::pc::kRawByte + b; }

// A line's characters: each of every encoding's bytes as iconv reads it, or
// as a raw byte where it reads as no character; every byte string decodes
// to characters that encode back to exactly its bytes.
TEST(EncodingChars, EveryByteDecodesAndEncodesBackExactly) {
  for (const auto& e : kEncodings) {
    SCOPED_TRACE(e.iconvName);
    for (int b = 0; b <= 0xFF; ++b) {
      const std::string one(1, static_cast<char>(b));
      const std::u32string chars = kv::pc::DecodeChars(e.encoding, one);
      ASSERT_EQ(chars.size(), 1u) << "byte " << b;
      std::string back;
      EXPECT_TRUE(kv::pc::EncodeChars(e.encoding, chars, back)) << "byte " << b;
      EXPECT_EQ(back, one) << "byte " << b;
      EXPECT_TRUE(kv::pc::HasForm(e.encoding, chars[0])) << "byte " << b;
      // A lone byte past ASCII is no UTF-8 character; in the 8-bit
      // encodings iconv names the character (CP1251 has none for 0x98).
      const auto theirs = e.encoding == Encoding::kUtf8
                              ? std::nullopt
                              : Iconv(one, e.iconvName, "UTF-8");
      const char32_t want = b < 0x80 ? char32_t(b)
                            : theirs ? CodePoints(*theirs)[0]
                                     : Raw(b);
      EXPECT_EQ(chars[0], want) << "byte " << b;
      EXPECT_EQ(kv::pc::IsRawByte(chars[0]),
                b >= 0x80 && (e.encoding == Encoding::kUtf8 ||
                              (e.encoding == Encoding::kCp1251 && b == 0x98)))
          << "byte " << b;
    }
    // Random bytes, most of them past ASCII, UTF-8's lead and continuation
    // bytes among them.
    std::mt19937 random(1251);
    const std::string alphabet =
        "a\t\r\0\x80\x98\xBF\xC0\xC2\xD0\xD1\x96"
        "\xE2\x94\xED\xA0\xEF\xF0\xF4\x90\x9F\xFF"s;
    for (int k = 0; k < 3000; ++k) {
      std::string bytes;
      for (int n = static_cast<int>(random() % 24); n > 0; --n)
        bytes += alphabet[random() % alphabet.size()];
      const std::u32string chars = kv::pc::DecodeChars(e.encoding, bytes);
      std::string back;
      EXPECT_TRUE(kv::pc::EncodeChars(e.encoding, chars, back));
      ASSERT_EQ(back, bytes);
      // Where each character begins.
      size_t at = 0;
      for (size_t i = 0; i <= chars.size(); ++i) {
        ASSERT_EQ(kv::pc::ByteOffsetOf(e.encoding, bytes, i), at);
        if (i == chars.size()) break;
        std::string one;
        kv::pc::EncodeChars(e.encoding, chars.substr(i, 1), one);
        at += one.size();
      }
    }
  }
}

TEST(EncodingChars, BrokenUtf8IsRawBytesAndTheRestReadsOn) {
  const struct {
    std::string bytes;
    std::u32string chars;
  } kCases[] = {
      {"\xD0\x96", U"Ж"},
      {"\xE2\x80\x94", U"\u2014"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xEF\xBB\xBF", U"\uFEFF"},
      {"\xD0", {Raw(0xD0)}},
      {"\xD0z", {Raw(0xD0), U'z'}},
      {"\x96\xD0\x96", {Raw(0x96), U'Ж'}},
      {"\xE2\x80", {Raw(0xE2), Raw(0x80)}},  // cut short
      {"\xC0\xAF", {Raw(0xC0), Raw(0xAF)}},  // overlong
      {"\xE0\x80\xAF", {Raw(0xE0), Raw(0x80), Raw(0xAF)}},
      {"\xED\xA0\x80", {Raw(0xED), Raw(0xA0), Raw(0x80)}},  // a surrogate
      {"\xF4\x90\x80\x80", {Raw(0xF4), Raw(0x90), Raw(0x80), Raw(0x80)}},
      {"\xFF\xFE", {Raw(0xFF), Raw(0xFE)}},
      {"\xD0\0\x96"s, {Raw(0xD0), U'\0', Raw(0x96)}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(kv::pc::DecodeChars(Encoding::kUtf8, c.bytes), c.chars);
    std::string back;
    EXPECT_TRUE(kv::pc::EncodeChars(Encoding::kUtf8, c.chars, back));
    EXPECT_EQ(back, c.bytes);
  }
}

// A character an encoding has no form for: false, the bytes as far as they
// went. A raw byte has a form only where its byte reads as no character.
TEST(EncodingChars, CharactersAnEncodingLacksAreRefused) {
  const struct {
    Encoding e;
    std::u32string chars;
    std::string before;  // what was written before the refusal
  } kCases[] = {
      {Encoding::kCp866, U"ab\u2014", "ab"},
      {Encoding::kCp866, U"\u20AC", ""},
      {Encoding::kKoi8r, U"\u0416\u2014", "\xF6"},
      {Encoding::kKoi8r, U"\u0404", ""},   // the Ukrainian Ye
      {Encoding::kCp1251, U"\u2551", ""},  // box drawing
      {Encoding::kCp1251, {U'a', Raw(0xC6)}, "a"},
      {Encoding::kKoi8r, {Raw(0x98)}, ""},
      {Encoding::kCp866, {Raw(0xD0)}, ""},
      {Encoding::kUtf8, {U'a', char32_t(0xD800)}, "a"},
      {Encoding::kUtf8, {char32_t(0x110000)}, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(kv::pc::EncodingName(c.e));
    std::string bytes;
    EXPECT_FALSE(kv::pc::EncodeChars(c.e, c.chars, bytes));
    EXPECT_EQ(bytes, c.before);
    EXPECT_FALSE(kv::pc::HasForm(c.e, c.chars.back()));  // the last refused
  }
  // What each has: CP1251 the dashes and quotes, UTF-8 everything.
  std::string bytes;
  EXPECT_TRUE(kv::pc::EncodeChars(Encoding::kCp1251,
                                  U"\u2014\u00AB\u00BB\u20AC", bytes));
  EXPECT_EQ(bytes, "\x97\xAB\xBB\x88");
  EXPECT_TRUE(kv::pc::HasForm(Encoding::kCp1251, Raw(0x98)));
  EXPECT_TRUE(kv::pc::HasForm(Encoding::kUtf8, U'\U0001F600'));
}

class EncodedDocument : public doctest::DocumentTest {
 protected:
  // Loads bytes as the program would: recognised, or in readAs.
  int Load(const std::string& bytes, std::optional<Encoding> readAs = {}) {
    Put(Path("mail.cfg"), bytes);
    kv::TextLines.Clear();
    kv::TextLines.SetReadAs(readAs);
    kv::SectionList.Dim(0);
    return kv::LoadVC(Path("mail.cfg"), kv::TextLines, kv::SectionList);
  }
  // The document's bytes after the editor ran keys over it, leaving with
  // a save when asked.
  std::string Edited(const std::string& bytes, const std::string& keys,
                     std::optional<Encoding> readAs = {}) {
    EditorRun run;
    EXPECT_EQ(Load(bytes, readAs), -1);
    run.Run(keys + "<Esc><Enter>", Path("mail.cfg"));
    beeps = run.console.beeps;
    return Get(Path("mail.cfg"));
  }
  int beeps = 0;
};

// UTF-8 text in an encoding (iconv's name).
std::string In(const std::string& utf8, const char* to) {
  return *Iconv(utf8, "UTF-8", to);
}

// Columns are characters, not bytes, and no size limit is left: a UTF-8
// line of 80 Cyrillic letters and an X is 81 columns; files of any size in
// any encoding load.
TEST_F(EncodedDocument, ColumnsCountCharactersAndNoLimitIsLeft) {
  std::string letters;
  for (int i = 0; i < 80; ++i) letters += "Ж";
  ASSERT_EQ(Load(letters + "X\n"), -1);
  EXPECT_EQ(kv::TextLines.Encoding(), Encoding::kUtf8);
  EXPECT_EQ(kv::LineText866(kv::TextLines, 1), Cp866(letters) + "X");
  EXPECT_EQ(kv::pc::DisplayWidth(kv::LineChars(kv::TextLines, 1)), 81);

  std::string line;
  for (int i = 0; i < 63; ++i) line += "ж";
  line += "\n";  // 64 characters, 127 bytes
  std::string big;
  for (int i = 0; i < 4096; ++i) big += line;
  EXPECT_EQ(Load(big + "x"), -1);
  EXPECT_EQ(kv::TextLines.UBound(), 4097);
  EXPECT_EQ(kv::TextLines.Encoding(), Encoding::kUtf8);
  EXPECT_EQ(Load(std::string(300000, '\xC6'), Encoding::kCp1251), -1);
  EXPECT_EQ(kv::LineChars(kv::TextLines, 1), std::u32string(300000, U'Ж'));
  EXPECT_EQ(console_.waits, 0);
}

// The option's encoding wins over recognition: a UTF-8 file read as KOI8-R
// shows KOI8-R's letters of its bytes and is saved unchanged.
TEST_F(EncodedDocument, TheChosenEncodingWins) {
  const std::string bytes = "; \xD0\x96\xD0\xB6 \n";
  ASSERT_EQ(Load(bytes, Encoding::kKoi8r), -1);
  EXPECT_EQ(kv::TextLines.Encoding(), Encoding::kKoi8r);
  EXPECT_EQ(kv::LineChars(kv::TextLines, 1), U"; п√п╤ ");
  EXPECT_EQ(kv::DocumentBytes(kv::TextLines), bytes);
  ASSERT_EQ(Load(bytes, Encoding::kCp866), -1);
  EXPECT_EQ(kv::TextLines.Encoding(), Encoding::kCp866);
  EXPECT_EQ(kv::LineText866(kv::TextLines, 1), "; \xD0\x96\xD0\xB6 ");
}

// The search finds a word in the other case in every encoding, and a
// character code page 866 lacks where the encoding has it.
TEST_F(EncodedDocument, SearchFindsCyrillicInTheOtherCase) {
  for (const auto& e : kEncodings) {
    SCOPED_TRACE(e.iconvName);
    ASSERT_EQ(
        Load(In("; Адрес\r\nИмя = ПОЧТА Ёлки\r\n", e.iconvName), e.encoding),
        -1);
    int at = 0;
    EXPECT_EQ(kv::FindInLines(kv::TextLines, 1, 2, U"почта ёлки", at), 2);
    EXPECT_EQ(at, 7);
  }
  for (const char* name : {"UTF-8", "CP1251"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Load(In("a\r\nb \u00AB\u0430\u2014\u0411\u00BB\r\n", name),
                   name[0] == 'U' ? Encoding::kUtf8 : Encoding::kCp1251),
              -1);
    int at = 0;
    EXPECT_EQ(
        kv::FindInLines(kv::TextLines, 1, 2, U"\u00AB\u0410\u2014\u0431", at),
        2);
    EXPECT_EQ(at, 3);
  }
}

// A typed character is saved as the encoding's bytes; one the encoding
// lacks is refused with a beep.
TEST_F(EncodedDocument, TypedCharactersInTheDocumentsEncoding) {
  const struct {
    Encoding e;
    const char* iconvName;
    const char* typed;  // what goes in, then one refused
    const char* refused;
  } kCases[] = {{Encoding::kUtf8, "UTF-8", "Жё—«€■", ""},
                {Encoding::kKoi8r, "KOI8-R", "Жё■", "Є"},
                {Encoding::kKoi8r, "KOI8-R", "Жё", "—"},
                {Encoding::kCp1251, "CP1251", "Жё—«€", "║"},
                {Encoding::kCp866, "CP866", "Жё■", "—"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.iconvName) + " " + c.typed);
    const std::string got =
        Edited(In("Имя\r\nx\r\n", c.iconvName),
               "<End>\""s + c.refused + c.typed + "\"", c.e);
    EXPECT_EQ(got, In("Имя"s + c.typed + "\r\nx\r\n", c.iconvName));
    EXPECT_EQ(beeps, *c.refused ? 1 : 0);
  }
}

// A line holding characters code page 866 lacks edits like any other, the
// characters kept where the keys did not touch them; so does a line of
// broken UTF-8, its raw bytes kept.
TEST_F(EncodedDocument, TheEmDashLineOfAUtf8DocumentEdits) {
  const std::string doc = "; Настройки — «почты»\nName = x\nlast\n";
  const struct {
    std::string doc, keys, saved;
  } kCases[] = {
      {doc, "\"Q\"", "Q" + doc},
      {doc, "<End><Backspace>", "; Настройки — «почты\nName = x\nlast\n"},
      {doc, "<Right*12><Del>", "; Настройки  «почты»\nName = x\nlast\n"},
      {doc, "<Right*12>\"–€\"", "; Настройки –€— «почты»\nName = x\nlast\n"},
      {doc, "<Ins>", " Настройки — «почты»\nName = x\nlast\n"},
      {doc, "<Right*13><Enter>", "; Настройки —\n «почты»\nName = x\nlast\n"},
      {doc, "<End><Del>", "; Настройки — «почты»Name = x\nlast\n"},
      {doc, "<Ctrl-Y><Down><Shift-Ins>",
       "Name = x\n; Настройки — «почты»\nlast\n"},
      {doc, "<End>\"x\"<Ctrl-Z>", doc},
      {"a\xD0z\r\nb\r\n", "\"Q\"", "Qa\xD0z\r\nb\r\n"},
      {"a\xD0z\r\nb\r\n", "<Right*2><Del>", "a\xD0\r\nb\r\n"},
      {"a\xD0z\r\nb\r\n", "<Right*2><Backspace>\"Ж\"", "aЖz\r\nb\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.doc) + " " + c.keys);
    EXPECT_EQ(Edited(c.doc, c.keys, Encoding::kUtf8), c.saved);
    EXPECT_EQ(beeps, 0);
  }
}

// The title bar names the encoding past the free memory figure.
TEST_F(EncodedDocument, TheTitleBarNamesTheEncoding) {
  for (const auto& e : kEncodings) {
    SCOPED_TRACE(e.iconvName);
    EditorRun run;
    ASSERT_EQ(Load("x\n", e.encoding), -1);
    run.Run("", Path("mail.cfg"));
    const std::string row = EditorRun::ScreenText(1, 1, 80);
    EXPECT_NE(row.find(std::string("Free ") + e.iconvName), std::string::npos)
        << row;
  }
}

// A cut line goes into a document of another encoding as that encoding's
// characters, with its own end; or not at all, with a beep and a
// notice, when that encoding lacks one of them.
TEST_F(EncodedDocument, ACutLineIntoADocumentOfAnotherEncoding) {
  const struct {
    std::optional<Encoding> fromAs;
    std::string from;
    Encoding toAs;
    std::string to, saved;  // saved empty: the line is not put in
  } kCases[] = {
      {{},
       "Имя = Ёж\nx\n",
       Encoding::kCp1251,
       In("a\r\n", "CP1251"),
       In("Имя = Ёж\na\r\n", "CP1251")},
      {{},
       "Имя — «Ёж» €\nx\n",
       Encoding::kCp1251,
       "a\n",
       In("Имя — «Ёж» €\na\n", "CP1251")},
      {Encoding::kCp866, Cp866("Ёж ■ ║\r\n"), Encoding::kUtf8, "a\n",
       "Ёж ■ ║\r\na\n"},
      {Encoding::kCp1251, "\x98\xC6\n", Encoding::kUtf8, "a\n", "\x98Ж\na\n"},
      {Encoding::kKoi8r, In("Ёж\r\n", "KOI8-R"), Encoding::kCp866, "a\r\n",
       Cp866("Ёж\r\na\r\n")},
      {{}, "Имя \u2014 Ёж\nx\n", Encoding::kKoi8r, In("a\n", "KOI8-R"), ""},
      {{}, "Имя \u2014 Ёж\nx\n", Encoding::kCp866, "a\n", ""},
      {Encoding::kUtf8, "a\xD0z\nx\n", Encoding::kCp1251, "a\n", ""},
      {Encoding::kCp866, Cp866("║\n"), Encoding::kCp1251, "a\n", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.from));
    {
      EditorRun run;
      ASSERT_EQ(Load(c.from, c.fromAs), -1);
      run.Run("<Ctrl-Y><Esc><Enter>", Path("mail.cfg"));
    }
    const std::vector<kv::BufferedLine> buffer = kv::LineBuffer;
    const Encoding encoding = kv::LineBufferEncoding;
    EditorRun run;
    kv::LineBuffer = buffer;
    kv::LineBufferEncoding = encoding;
    ASSERT_EQ(Load(c.to, c.toAs), -1);
    bool told = false;
    run.console.onWait = [&] {
      if (ScreenHas("this file's encoding lacks:")) told = true;
    };
    // The notice waits for Enter.
    run.Run(
        c.saved.empty() ? "<Shift-Ins><Enter><Esc>" : "<Shift-Ins><Esc><Enter>",
        Path("mail.cfg"));
    EXPECT_EQ(Get(Path("mail.cfg")), c.saved.empty() ? c.to : c.saved);
    EXPECT_EQ(told, c.saved.empty());
    EXPECT_EQ(run.console.beeps, c.saved.empty() ? 1 : 0);
  }
}

// A UTF-8 byte-order mark at the start of the file is no part of line 1:
// not shown, line 1 edits and counts its columns like any other line, and
// each save writes the mark first as it was read, whatever became of line
// 1. A mark further on is a character of its line (U+FEFF); in the 8-bit
// encodings the mark's bytes are line 1's characters.
TEST_F(EncodedDocument, AByteOrderMarkBeforeTheFirstLine) {
  const std::string M(kv::pc::kUtf8Mark), k79(79, 'k');
  const struct {
    std::optional<Encoding> readAs;  // recognised when empty
    std::string doc;
    std::u32string first;
    std::string keys, saved;
  } kCases[] = {
      // Recognised by the mark alone: ASCII after it.
      {{},
       M + "Key = 1\r\nx\r\n",
       U"Key = 1",
       "\"Q\"",
       M + "QKey = 1\r\nx\r\n"},
      {Encoding::kUtf8, M + "Имя\n", U"Имя", "<End>\"Ж\"", M + "ИмяЖ\n"},
      {{},
       M + k79 + "\n",
       U"" + std::u32string(79, U'k'),
       "<End>\"QR\"",
       M + k79 + "QR\n"},
      {{},
       M + k79 + "Q\n",
       std::u32string(79, U'k') + U"Q",
       "<Home><Del>",
       M + k79.substr(1) + "Q\n"},
      // Line 1 cut and put back below, a line opened before it, a line cut
      // and its undo: the mark stays first.
      {{}, M + "a\nb\nc\n", U"a", "<Ctrl-Y><Down><Ctrl-U>", M + "b\na\nc\n"},
      {{}, M + "a\n", U"a", "<Enter>", M + "\na\n"},
      {{}, M + "a\nb\n", U"a", "<Ctrl-Y><Ctrl-Z>\"Q\"", M + "Qa\nb\n"},
      {{}, M + "a\n", U"a", "<Ctrl-Y>", M},
      {{}, M, U"", "\"Q\"", M + "Q\r\n"},
      // A mark further on is a character of its line; brought to the top,
      // its bytes are written as they are, nothing added.
      {Encoding::kUtf8, "a\n" + M + "b\n", U"a", "<Ctrl-Y>", M + "b\n"},
      // A second mark is line 1's character, kept and edited round.
      {{}, M + M + "a\n", U"\uFEFFa", "<Right>\"Q\"", M + M + "Qa\n"},
      {Encoding::kCp866, M + "a\n", U"\u044F\u2557\u2510a", "\"Q\"",
       "Q" + M + "a\n"},
      {Encoding::kKoi8r, M + "a\n", U"\u041E\u2569\u00A9a", "<End>\"Q\"",
       M + "aQ\n"},
      {Encoding::kCp1251, M + "a\n", U"\u043F\u00BB\u0457a", "<Del>",
       "\xBB\xBF"
       "a\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.doc) + " " + c.keys);
    {
      EditorRun run;  // the console the loader's notice shows on
      ASSERT_EQ(Load(c.doc, c.readAs), -1);
      if (kv::TextLines.UBound() >= 1) {
        EXPECT_EQ(kv::LineChars(kv::TextLines, 1), c.first);
      }
      EXPECT_EQ(kv::DocumentBytes(kv::TextLines), c.doc);
    }
    EXPECT_EQ(Edited(c.doc, c.keys, c.readAs), c.saved);
  }
}

// The emergency copy is written in the document's encoding, the line being
// typed included, and a UTF-8 mark first.
TEST_F(EncodedDocument, TheEmergencyCopyIsInTheDocumentsEncoding) {
  const std::string M(kv::pc::kUtf8Mark);
  const struct {
    std::optional<Encoding> readAs;
    std::string doc, copy;
  } kCases[] = {
      {Encoding::kKoi8r, In("Имя = Иван\r\n", "KOI8-R") + "\x97\r\n",
       In("Имя = ИванЖ\r\n", "KOI8-R") + "\x97\r\n"},
      {{}, M + "Имя = Иван — 1\r\n", M + "Имя = Иван — 1Ж\r\n"},
      {Encoding::kCp1251, "\x98 \x97\r\n", "\x98 \x97\xC6\r\n"},
  };
  for (const auto& c : kCases) {
    EditorRun run;
    ASSERT_EQ(Load(c.doc, c.readAs), -1);
    run.console.onEmpty = [] { throw kv::TerminateRequest{1}; };
    EXPECT_THROW(run.Run("<End>\"Ж\"", Path("mail.cfg")), kv::TerminateRequest);
    EXPECT_EQ(Get(Path("mail.cfg.save")), c.copy);
    fs::remove(Path("mail.cfg.save"));
  }
}

}  // namespace
