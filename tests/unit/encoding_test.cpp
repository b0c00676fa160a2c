// Documents in UTF-8, KOI8-R and CP1251: the tables against iconv, the
// recognition of each corpus document in each encoding, the size limit on
// the code page 866 text, and the editor on such documents: search, typing,
// lines that keep characters code page 866 lacks, the line buffer between
// encodings.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "document/document.h"
#include "document_fixture.h"
#include "editor_harness.h"
#include "platform/encoding.h"

namespace {

namespace fs = std::filesystem;
using doctest::Get;
using doctest::Put;
using edtest::EditorRun;
using kv::pc::Encoding;
using namespace std::string_literals;

const struct {
  const char* iconvName;
  Encoding encoding;
} kEncodings[] = {{"CP866", Encoding::kCp866},
                  {"UTF-8", Encoding::kUtf8},
                  {"KOI8-R", Encoding::kKoi8r},
                  {"CP1251", Encoding::kCp1251}};

// iconv's conversion; nullopt when it refuses.
std::optional<std::string> Iconv(const std::string& bytes, const char* from,
                                 const char* to) {
  iconv_t cd = iconv_open(to, from);
  std::string out(bytes.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* put = out.data();
  size_t outLeft = out.size();
  size_t r = iconv(cd, &in, &inLeft, &put, &outLeft);
  iconv_close(cd);
  if (r == size_t(-1)) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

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
  std::string Utf8(const std::string& cp866, const char* to) {
    return *Iconv(Cp866(cp866), "CP866", to);
  }
  int beeps = 0;
};

// A UTF-8 line of 80 Cyrillic letters fills the window; the limit is on the
// code page 866 text, so 131 072 letters in UTF-8 (256 KiB) load and one
// more does not; an 8-bit encoding named by the option keeps the byte limit.
TEST_F(EncodedDocument, ColumnsAndTheLimitCountCharacters) {
  std::string letters;
  for (int i = 0; i < 80; ++i) letters += "Ж";
  ASSERT_EQ(Load(letters + "X\n"), -1);
  EXPECT_EQ(kv::TextLines.Encoding(), Encoding::kUtf8);
  EXPECT_EQ(kv::LineText866(kv::TextLines, 1), Cp866(letters) + "X");

  std::string line;
  for (int i = 0; i < 63; ++i) line += "ж";
  line += "\n";  // 64 characters, 127 bytes
  std::string big;
  for (int i = 0; i < 2048; ++i) big += line;
  ASSERT_EQ(big.size(), 260096u);
  EXPECT_EQ(Load(big), -1);
  EXPECT_EQ(kv::TextLines.UBound(), 2048);
  PressEnter();  // the notice's Ok
  EXPECT_EQ(Load(big + "x"), 0);
  EXPECT_EQ(Load(std::string(131072, '\xC6'), Encoding::kCp1251), -1);
  PressEnter();
  EXPECT_EQ(Load(std::string(131073, '\xC6'), Encoding::kCp1251), 0);
}

// The option's encoding wins over recognition: a UTF-8 file read as KOI8-R
// shows KOI8-R's letters of its bytes and is saved unchanged.
TEST_F(EncodedDocument, TheChosenEncodingWins) {
  const std::string bytes = "; \xD0\x96\xD0\xB6 \n";
  ASSERT_EQ(Load(bytes, Encoding::kKoi8r), -1);
  EXPECT_EQ(kv::TextLines.Encoding(), Encoding::kKoi8r);
  EXPECT_EQ(kv::LineText866(kv::TextLines, 1).substr(0, 7), Cp866("; п√п╤ "));
  EXPECT_EQ(kv::DocumentBytes(kv::TextLines), bytes);
  ASSERT_EQ(Load(bytes, Encoding::kCp866), -1);
  EXPECT_EQ(kv::TextLines.Encoding(), Encoding::kCp866);
  EXPECT_EQ(kv::LineText866(kv::TextLines, 1).substr(0, 6), "; \xD0\x96\xD0\xB6");
}

// The search finds a word in the other case in every encoding.
TEST_F(EncodedDocument, SearchFindsCyrillicInTheOtherCase) {
  for (const auto& e : kEncodings) {
    SCOPED_TRACE(e.iconvName);
    ASSERT_EQ(
        Load(Utf8("; Адрес\r\nИмя = ПОЧТА Ёлки\r\n", e.iconvName), e.encoding),
        -1);
    int at = 0;
    EXPECT_EQ(kv::FindInLines(kv::TextLines, 1, 2, U"почта ёлки", at), 2);
    EXPECT_EQ(at, 7);
  }
}

// A typed letter is saved as the encoding's bytes; one the encoding lacks
// is refused with a beep.
TEST_F(EncodedDocument, TypedCharactersInTheDocumentsEncoding) {
  const struct {
    Encoding e;
    const char* iconvName;
    const char* typed;  // the letter that goes in, then one refused
    const char* refused;
  } kCases[] = {{Encoding::kUtf8, "UTF-8", "Жё", "■"},
                {Encoding::kKoi8r, "KOI8-R", "Жё", "Є"},
                {Encoding::kCp1251, "CP1251", "Жё", "║"},
                {Encoding::kCp866, "CP866", "Жё", ""}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.iconvName);
    const std::string got =
        Edited(Utf8("Имя\r\nx\r\n", c.iconvName),
               "<End>\""s + c.refused + c.typed + "\"", c.e);
    EXPECT_EQ(got, Utf8("Имя"s + c.typed + "\r\nx\r\n", c.iconvName));
    EXPECT_EQ(beeps, *c.refused ? 1 : 0);
  }
}

// A line showing a character code page 866 lacks keeps it: typing,
// Backspace, Del, Ins and Enter inside it are refused with a beep and a
// notice; cutting and inserting the whole line moves its bytes intact.
TEST_F(EncodedDocument, LinesKeepingCharactersRefuseEdits) {
  const std::string doc = "; Настройки — «почты»\nName = x\nlast\n";
  for (const char* keys :
       {"\"Q\"<Enter>", "<End><Backspace><Enter>", "<Del><Enter>",
        "<Ins><Enter>", "<Right*3><Enter><Enter>", "<End><Del><Enter>"}) {
    SCOPED_TRACE(keys);
    EditorRun run;
    ASSERT_EQ(Load(doc), -1);
    bool seen = false;
    run.console.onWait = [&] {
      if (ScreenHas("This line holds characters")) seen = true;
    };
    run.Run(keys, Path("mail.cfg"));
    EXPECT_TRUE(seen);
    EXPECT_EQ(run.console.beeps, 1);
    EXPECT_FALSE(run.Last().modified);
    EXPECT_EQ(kv::DocumentBytes(kv::TextLines), doc);
  }
  // A join into the line from the one above is refused too.
  EXPECT_EQ(Edited("x\n" + doc, "<End><Del><Enter>"), "x\n" + doc);
  EXPECT_EQ(beeps, 1);
  // Cut and inserted further down: the same bytes, moved.
  EXPECT_EQ(Edited(doc, "<Ctrl-Y><Down><Ctrl-U>"),
            "Name = x\n; Настройки — «почты»\nlast\n");
  // The other lines edit as ever, and the kept line is written as read.
  EXPECT_EQ(Edited(doc, "<Down>\"Ж\""),
            "; Настройки — «почты»\nЖName = x\nlast\n");
  // A broken UTF-8 sequence in a file read as UTF-8 is kept the same way.
  const std::string broken = "a\xD0z\r\nb\r\n";
  EXPECT_EQ(Edited(broken, "\"Q\"<Enter><Down>\"Q\"", Encoding::kUtf8),
            "a\xD0z\r\nQb\r\n");
}

TEST_F(EncodedDocument, TheNoticeSaysWhyAndPutsTheScreenBack) {
  EditorRun run;
  ASSERT_EQ(Load("\u2014 dash\n"), -1);
  std::vector<uint8_t> before;
  bool seen = false;
  run.onPass = [&](const kv::edit::EditState&) {
    if (before.empty()) before = Screen();
  };
  run.console.onWait = [&] {
    if (ScreenHas("This line holds characters") &&
        ScreenHas("code page 866 cannot show:"))
      seen = true;
  };
  run.Run("\"x\"<Enter>", Path("mail.cfg"));
  EXPECT_TRUE(seen);
  EXPECT_EQ(ChangeSince(before), "");
  // The title bar names the encoding past the free memory figure; the
  // line and column fields stay where they are.
  EXPECT_EQ(Row(1).substr(74, 6), "UTF-8 ");
  EXPECT_EQ(Row(1).substr(41, 6), "Line 1");
}

// The line buffer goes into a document of another encoding as that
// encoding's bytes, or not at all when that encoding lacks a character.
TEST_F(EncodedDocument, TheLineBufferBetweenEncodings) {
  {
    EditorRun run;
    ASSERT_EQ(Load("Имя = Ёж\nx\n"), -1);
    run.Run("<Ctrl-Y><Esc><Enter>", Path("mail.cfg"));
  }
  std::vector<kv::BufferedLine> buffer = kv::LineBuffer;
  auto again = [&] {
    kv::LineBuffer = buffer;
    kv::LineBufferEncoding = Encoding::kUtf8;
  };
  {
    EditorRun run;
    ASSERT_EQ(Load(Utf8("a\r\n", "CP1251"), Encoding::kCp1251), -1);
    again();
    run.Run("<Ctrl-U><Esc><Enter>", Path("mail.cfg"));
  }
  // CR LF ends here: the line takes the document's end.
  EXPECT_EQ(Get(Path("mail.cfg")), Utf8("Имя = Ёж\r\na\r\n", "CP1251"));
  // A dash KOI8-R lacks: the notice, and the document as it was.
  {
    EditorRun run;
    ASSERT_EQ(Load("Имя \u2014 Ёж\nx\n"), -1);
    run.Run("<Ctrl-Y><Esc><Enter>", Path("mail.cfg"));
  }
  buffer = kv::LineBuffer;
  const std::string koi8 = Utf8("a\n", "KOI8-R");
  {
    EditorRun run;
    ASSERT_EQ(Load(koi8, Encoding::kKoi8r), -1);
    again();
    bool seen = false;
    run.console.onWait = [&] {
      if (ScreenHas("this file's encoding lacks:")) seen = true;
    };
    run.Run("<Ctrl-U><Enter>", Path("mail.cfg"));
    EXPECT_TRUE(seen);
    EXPECT_EQ(run.console.beeps, 1);
    EXPECT_EQ(kv::DocumentBytes(kv::TextLines), koi8);
  }
}

// A UTF-8 byte-order mark at the start of the file is no part of line 1:
// not shown, line 1 edits and counts its columns like any other line, and
// each save writes the mark first as it was read, whatever became of line
// 1. A mark further on is a character code page 866 lacks; in the 8-bit
// encodings the mark's bytes are line 1's characters.
TEST_F(EncodedDocument, AByteOrderMarkBeforeTheFirstLine) {
  const std::string M(kv::pc::kUtf8Mark), k79(79, 'k');
  const struct {
    std::optional<Encoding> readAs;  // recognised when empty
    std::string doc, first, keys, saved;
  } kCases[] = {
      // Recognised by the mark alone: ASCII after it.
      {{}, M + "Key = 1\r\nx\r\n", "Key = 1", "\"Q\"", M + "QKey = 1\r\nx\r\n"},
      {Encoding::kUtf8, M + "Имя\n", Cp866("Имя"), "<End>\"Ж\"", M + "ИмяЖ\n"},
      // 80 columns after the mark: no hidden rest, the 80th typed.
      {{}, M + k79 + "\n", k79, "<End>\"Q\"", M + k79 + "Q\n"},
      {{},
       M + k79 + "Q\n",
       k79 + "Q",
       "<Home><Del>",
       M + k79.substr(1) + "Q\n"},
      // Line 1 cut and put back below, a line opened before it, a line cut
      // and its undo: the mark stays first.
      {{}, M + "a\nb\nc\n", "a", "<Ctrl-Y><Down><Ctrl-U>", M + "b\na\nc\n"},
      {{}, M + "a\n", "a", "<Enter>", M + "\na\n"},
      {{}, M + "a\nb\n", "a", "<Ctrl-Y><Ctrl-Z>\"Q\"", M + "Qa\nb\n"},
      {{}, M + "a\n", "a", "<Ctrl-Y>", M},
      {{}, M, "", "\"Q\"", M + "Q\r\n"},
      // A mark further on is a character of its line; brought to the top,
      // its bytes are written as they are, nothing added.
      {Encoding::kUtf8, "a\n" + M + "b\n", "a", "<Ctrl-Y>", M + "b\n"},
      // A second mark is line 1's character, kept.
      {{},
       M + M + "a\n",
       "\xFE"
       "a",
       "\"Q\"<Enter>",
       M + M + "a\n"},
      {Encoding::kCp866, M + "a\n",
       "\xEF\xBB\xBF"
       "a",
       "\"Q\"", "Q" + M + "a\n"},
      {Encoding::kKoi8r, M + "a\n",
       Cp866("О╩") + "\xFE"
                     "a",
       "\"Q\"<Enter>", M + "a\n"},
      {Encoding::kCp1251, M + "a\n", Cp866("п") + "\xFE" + Cp866("ї") + "a",
       "\"Q\"<Enter>", M + "a\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.doc) + " " + c.keys);
    {
      EditorRun run;  // the console the loader's notice shows on
      ASSERT_EQ(Load(c.doc, c.readAs), -1);
      EXPECT_EQ(kv::LineText866(kv::TextLines, 1), c.first);
      EXPECT_EQ(kv::DocumentBytes(kv::TextLines), c.doc);
    }
    EXPECT_EQ(Edited(c.doc, c.keys, c.readAs), c.saved);
  }
}

// The emergency copy is written in the document's encoding, the line being
// typed included, a kept line as read, and a UTF-8 mark first.
TEST_F(EncodedDocument, TheEmergencyCopyIsInTheDocumentsEncoding) {
  const std::string M(kv::pc::kUtf8Mark);
  const struct {
    std::optional<Encoding> readAs;
    std::string doc, copy;
  } kCases[] = {
      {Encoding::kKoi8r, Utf8("Имя = Иван\r\n", "KOI8-R") + "\x97\r\n",
       Utf8("Имя = ИванЖ\r\n", "KOI8-R") + "\x97\r\n"},
      {{}, M + "Имя = Иван\r\n", M + "Имя = ИванЖ\r\n"},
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
