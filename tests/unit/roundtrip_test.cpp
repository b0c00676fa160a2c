// A save changes only what the user changed. Every file of the corpus and a
// table of made-up documents, in each encoding, is opened, given one edit on
// a line chosen at random (seeded), and saved; the file must be the original
// with exactly that change, worked out here from the bytes by rules of this
// test's own. Opening and saving without a change gives the same bytes.
// Then random key sequences, undo and redo among them, run over generated
// documents beside a plain model of lines as strings: the saved file must
// be the model's bytes.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>

#include "document/document.h"
#include "document_fixture.h"
#include "editor_harness.h"
#include "first_difference.h"
#include "iconv_fixture.h"
#include "temp_folder.h"

namespace {

using doctest::Get;
using doctest::Put;

namespace fs = std::filesystem;
using edtest::EditorRun;
using kv::pc::Encoding;
using namespace std::string_literals;

using icvtest::kEncodings;

// Text in one encoding (iconv's names) in another; fails the test when a
// character has no form there.
std::string Transcoded(const std::string& text, const char* from,
                       const char* to) {
  if (std::string(from) == to) return text;
  const std::optional<std::string> out = icvtest::Iconv(text, from, to);
  if (!out) ADD_FAILURE() << "iconv from " << from << " to " << to << " failed";
  return out.value_or("");
}

// ---- The file as lines, by the loader's rules, written plainly.

struct Line {
  std::string content;  // the bytes as they are
  std::string end;      // "\r\n", "\r", "\n" or ""
};

struct File {
  std::string lead;  // a UTF-8 byte-order mark
  std::vector<Line> lines;
  std::string tail;  // a Ctrl+Z and what follows it
  std::string newEnd;
};

File Parse(const std::string& bytes, bool utf8) {
  File f;
  const std::string mark(kv::pc::kUtf8Mark);
  if (utf8 && bytes.compare(0, mark.size(), mark) == 0) f.lead = mark;
  const size_t z = bytes.find('\x1a', f.lead.size());
  const std::string text = bytes.substr(f.lead.size(), z - f.lead.size());
  if (z != std::string::npos) f.tail = bytes.substr(z);
  // Every LF ends a line, or every CR when there is no LF.
  const bool lf = text.find('\n') != std::string::npos;
  const char endByte = lf ? '\n' : '\r';
  size_t i = 0;
  while (i < text.size()) {
    const size_t e = text.find(endByte, i);
    Line l;
    if (e == std::string::npos) {
      l.content = text.substr(i);
      i = text.size();
    } else {
      l.content = text.substr(i, e - i);
      l.end = std::string(1, endByte);
      if (lf && !l.content.empty() && l.content.back() == '\r') {
        l.content.pop_back();
        l.end = "\r\n";
      }
      i = e + 1;
    }
    f.lines.push_back(l);
  }
  int crlf = 0, lfs = 0, cr = 0;
  for (const Line& l : f.lines) {
    crlf += l.end == "\r\n";
    lfs += l.end == "\n";
    cr += l.end == "\r";
  }
  f.newEnd = crlf >= lfs && crlf >= cr ? "\r\n" : lfs >= cr ? "\n" : "\r";
  return f;
}

std::string Bytes(const File& f) {
  std::string out = f.lead;
  for (size_t i = 0; i < f.lines.size(); ++i) {
    const Line& l = f.lines[i];
    out += l.content;
    out += l.end.empty() && i + 1 < f.lines.size() ? f.newEnd : l.end;
  }
  return out + f.tail;
}

// ---- The edits, each as keys and as the change it makes.

enum Edit { kType, kEnter, kJoin, kCut, kCutPaste, kComment };
const char* const kEditNames[] = {"type",   "Enter",          "Del join",
                                  "Ctrl+Y", "Ctrl+Y, Ctrl+U", "Ins"};

// Keys that bring the cursor to line k of n from anywhere in the document:
// from the top, or for a line near the end of a long one from the end.
std::string GoTo(int k, int n) {
  std::string keys = "<Ctrl-Home><Up*23>";
  if (n >= 46 && k > n - 40) {
    // Ctrl+End shows the last window; the cursor goes to its last row.
    return keys + "<Ctrl-End><Down*23><Up*" + std::to_string(n - k) + ">";
  }
  // Each PgDn moves the window by 22 lines and puts the cursor on its
  // last row.
  int pages = k <= 23 ? 0 : (k - 23) / 22;
  if (pages == 0) return keys + "<Down*" + std::to_string(k - 1) + ">";
  int line = 23 + 22 * pages;
  keys += "<PgDn*" + std::to_string(pages) + ">";
  if (k > line) keys += "<Down*" + std::to_string(k - line) + ">";
  return keys;
}

// The edit on line k (and j) as keys, and what it does to f; typed is the
// character kType types, as its bytes and as UTF-8 for the key script.
std::string Apply(Edit edit, int k, int j, File& f, const std::string& typed,
                  const std::string& typedUtf8) {
  std::vector<Line>& ls = f.lines;
  const int n = static_cast<int>(ls.size());
  Line& l = ls[k - 1];
  switch (edit) {
    case kType:
      l.content = typed + l.content;
      return GoTo(k, n) + "<Home>\"" + typedUtf8 + "\"";
    case kEnter:
      ls.insert(ls.begin() + (k - 1), Line{"", f.newEnd});
      return GoTo(k, n) + "<Home><Enter>";
    case kJoin:
      // Del past the text joins the next line, whose end the joined line
      // takes; on an empty line it removes the line, unless no line (not
      // even a blank filling the window) follows; on the last, nothing.
      if (l.content.empty() && k < std::max(n, 23)) {
        ls.erase(ls.begin() + (k - 1));
      } else if (k < n) {
        {
          l.content += ls[k].content;
          l.end = ls[k].end;
          ls.erase(ls.begin() + k);
        }
      }
      return GoTo(k, n) + "<End><Del>";
    case kCut:
      ls.erase(ls.begin() + (k - 1));
      return GoTo(k, n) + "<Ctrl-Y>";
    case kCutPaste: {
      // A line without an end gets the document's where it goes in.
      Line moved = l;
      if (moved.end.empty()) moved.end = f.newEnd;
      ls.erase(ls.begin() + (k - 1));
      ls.insert(ls.begin() + (j - 1), moved);
      return GoTo(k, n) + "<Ctrl-Y>" + GoTo(j, n - 1) + "<Ctrl-U>";
    }
    case kComment:
      if (!l.content.empty() && l.content[0] == ';')
        l.content.erase(0, 1);
      else
        l.content = ";" + l.content;
      return GoTo(k, n) + "<Ins>";
  }
  return "";
}

// ---- The documents.

std::string Cols(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// n Cyrillic letters (UTF-8).
std::string Russian(int n) {
  static const std::u32string kLetters =
      U"НастройкипочтыдляузлаЁёадресипарольсервераЖжЩщЪъЭэЮюЯя";
  std::string s;
  for (int i = 0; i < n; ++i) s += kv::pc::Utf8(kLetters[i % kLetters.size()]);
  return s;
}

// Characters code page 866 lacks that the encoding has (UTF-8); for code
// page 866 itself, its own pseudo-graphics. And bytes that read as no
// character in the encoding.
std::string Special(Encoding e) {
  switch (e) {
    case Encoding::kUtf8:
      return "dash \u2014 \u00ABquoted\u00BB \u20AC5 \U0001F600 \u4E2D e\u0301";
    case Encoding::kKoi8r:
      return "\u2248 \u2264 \u2265 \u2320\u2321 \u00A9 \u00F7 \u00B2";
    case Encoding::kCp1251:
      return "dash \u2014 \u00ABquoted\u00BB \u20AC5 \u2030 \u2122";
    default:
      return "\u2592 \u2551 \u2116 \u00A4 \u25A0";
  }
}
std::string RawBytes(Encoding e) {
  switch (e) {
    case Encoding::kUtf8:
      return "broken \xD0 utf-8 \xFF\xE2\x80 end";
    case Encoding::kCp1251:
      return "no character \x98 here";
    default:
      return "";
  }
}

// Lines of every kind the table asks for (UTF-8 text, in encoding e),
// ended by end: lengths of 0 to 10 000 columns, tabs, blanks, NULs, lone
// CRs where a LF ends lines, characters outside code page 866.
std::string Assorted(const std::string& end, const char* iconvName,
                     Encoding e) {
  std::vector<std::string> lines = {
      "; a comment",
      "Key = value",
      "Имя = Иван Петров",
      "\tIndented = 1",
      "Tabbed\t= two\t; note",
      "\t" + Russian(12) + "\t= 1",
      Cols(1),
      Cols(79),
      Cols(80),
      Cols(81),
      Russian(80),
      Cols(200),
      Russian(300) + "\t" + Cols(700),
      Cols(10000),
      std::string(77, 'x') + "\tafter a tab that crosses column 80",
      std::string(70, 'y') + "\t\t\tz",
      "trailing blanks   ",
      std::string(20, ' ') + "  ",
      "",
      "a NUL\0inside"s,
      "=== Section ===",
      "   indented ; comment",
      Special(e),
      "Key2 = " + Russian(72) + "   more past 80",
  };
  if (end != "\r") lines.push_back("a lone\rCR inside");
  std::string out;
  for (const std::string& l : lines)
    out += Transcoded(l, "UTF-8", iconvName) + end;
  if (!RawBytes(e).empty()) out += RawBytes(e) + end;
  return out;
}

struct Doc {
  std::string what;
  std::string bytes;
};

// The made-up documents in encoding e: every end and their mixtures, the
// last line without an end, tails after a Ctrl+Z.
std::vector<Doc> Table(const char* iconvName, Encoding e) {
  auto in = [&](const std::string& utf8) {
    return Transcoded(utf8, "UTF-8", iconvName);
  };
  auto assorted = [&](const std::string& end) {
    return Assorted(end, iconvName, e);
  };
  return {
      {"LF", assorted("\n")},
      {"CR LF", assorted("\r\n")},
      {"lone CR", assorted("\r")},
      {"mixed ends", "a\r\nb\nc\r\nd\re\r\n" + assorted("\r\n") + "f\rg\n"},
      {"one CR LF among LFs", assorted("\n") + "x\r\n" + assorted("\n")},
      {"LF, no final end", assorted("\n") + in("последняя")},
      {"CR LF, no final end", assorted("\r\n") + "last"},
      {"CR, no final end", assorted("\r") + "last"},
      {"Ctrl+Z at the end", assorted("\r\n") + "\x1a"},
      {"bytes after Ctrl+Z", assorted("\r\n") + "\x1a" + "junk\r\nmore\0\xff"s},
      {"Ctrl+Z after a line without end", assorted("\n") + "x\x1atail"},
      {"NULs after the last line", assorted("\n") + "\0\0"s},
      {"one line", "only\r\n"},
      {"one line without an end", in("только")},
      {"short LF file", "a\nb\n"},
      {"empty lines only", "\n\n\n"},
  };
}

// A configuration of about size bytes in code page 866, some 50 bytes a
// line: sections, keys, comments, tabs, Cyrillic, now and then a line of
// thousands of columns; CR LF ends.
std::string Configuration(size_t size) {
  const std::string name = kv::pc::Cp866OfUtf8("Имя = Иван Петров ");
  std::string out;
  for (int i = 0; out.size() < size; ++i) {
    if (i % 97 == 6) {
      out += name + std::string(1000 + i % 2000, 'w');
    } else if (i % 10 == 0) {
      out += "=== Section " + std::to_string(i) + " ===";
    } else if (i % 10 == 1) {
      out += "; comment " + std::to_string(i);
    } else if (i % 10 == 3) {
      out += "\tKey" + std::to_string(i) + "\t= value";
    } else {
      out += "Name" + std::to_string(i) + " = " + name.substr(0, i % 18);
    }
    out += "\r\n";
  }
  return out;
}

// ---- The test of one edit.

class RoundTrip : public ::testing::Test {
 protected:
  // Opens the file, runs keys, leaves with " Save " when asked; the bytes
  // on disk after.
  std::string Edited(const std::string& bytes, const std::string& keys) {
    Put(path, bytes);
    EditorRun run;
    kv::TextLines.Clear();
    kv::TextLines.SetReadAs(readAs);
    kv::SectionList.Dim(0);
    EXPECT_EQ(kv::LoadVC(path, kv::TextLines, kv::SectionList), -1);
    // The section list offered at the start goes first.
    std::string all = kv::SectionList.UBound() > 1 ? "<Esc>" : "";
    EXPECT_TRUE(run.Run(all + keys + "<Esc><Enter>", path));
    return Get(path);
  }

  // The document's bytes are in the encoding readAs (iconv's name
  // encoding), or recognised as UTF-8 when utf8; the edits are worked out
  // on those bytes, with a Cyrillic letter typed outside plain ASCII. A
  // long document has a few lines near its start and its end edited.
  void Check(const std::string& what, const std::string& bytes, int seed,
             const char* encoding = "CP866") {
    SCOPED_TRACE(what);
    const bool utf8 = encoding == std::string("UTF-8");
    const bool ascii = kv::pc::IsAscii(bytes);
    const std::string typedUtf8 = ascii ? "Q" : "Ж";
    const std::string typed = Transcoded(typedUtf8, "UTF-8", encoding);
    {
      const std::string d = kvtest::FirstDifference(Edited(bytes, ""), bytes);
      EXPECT_TRUE(d.empty()) << "saved without a change: " << d;
    }
    const File original = Parse(bytes, utf8);
    const int n = static_cast<int>(original.lines.size());
    if (n == 0) return;
    std::mt19937 random(seed);
    auto any = [&](int from, int to) {
      return std::uniform_int_distribution<int>(from, to)(random);
    };
    auto near = [&](int count) {
      // A line among the first or the last ten of count.
      const int k = any(1, std::min(count, 10));
      return random() % 2 ? k : count + 1 - k;
    };
    // A short document has each of its lines edited in turn; a longer one
    // a few lines at random, a huge one lines near its ends.
    const bool huge = n > 5000;
    const int each = n <= 10 ? n : huge ? 2 : 3;
    std::vector<std::pair<Edit, int>> runs;
    for (Edit edit : {kType, kEnter, kJoin, kCut, kCutPaste, kComment})
      for (int r = 0; r < each; ++r)
        runs.push_back({edit, n <= 10 ? r + 1 : huge ? near(n) : any(1, n)});
    for (auto [edit, k] : runs) {
      int j = n == 1 ? 1 : huge ? near(n - 1) : any(1, n - 1);
      File want = original;
      std::string keys = Apply(edit, k, j, want, typed, typedUtf8);
      SCOPED_TRACE(std::string(kEditNames[edit]) + " on line " +
                   std::to_string(k) +
                   (edit == kCutPaste ? " to line " + std::to_string(j) : ""));
      const std::string d =
          kvtest::FirstDifference(Edited(bytes, keys), Bytes(want));
      EXPECT_TRUE(d.empty()) << d;
    }
  }

  kvtest::TempFolder tmp;
  std::string path = tmp.Path("doc.cfg");
  std::optional<Encoding> readAs = Encoding::kCp866;  // recognised if none
};

TEST_F(RoundTrip, EachCorpusFileChangesOnlyByTheEdit) {
  fs::path corpus = fs::path(KVEDIT_SOURCE_DIR) / "tests" / "corpus";
  int seed = 866;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.path().filename() == "SOURCES.md") continue;
    Check(entry.path().filename().string(), Get(entry.path().string()), seed++);
  }
}

// The made-up documents in each encoding, read in it.
TEST_F(RoundTrip, EachMadeUpDocumentChangesOnlyByTheEdit) {
  int seed = 4711;
  for (const auto& e : kEncodings) {
    readAs = e.encoding;
    for (const Doc& doc : Table(e.iconvName, e.encoding))
      Check(std::string(e.iconvName) + ": " + doc.what, doc.bytes, seed++,
            e.iconvName);
  }
}

// Each Cyrillic document of the corpus in each other encoding, recognised
// from its bytes: one edit changes only the edited line, in the file's own
// encoding.
TEST_F(RoundTrip, CorpusInEachEncodingChangesOnlyByTheEdit) {
  fs::path corpus = fs::path(KVEDIT_SOURCE_DIR) / "tests" / "corpus";
  readAs = std::nullopt;
  int seed = 1251;
  for (const char* name : {"stamp.ru", "FDSETUP.DEF", "Russian.isl",
                           "mc-event-README.ru", "mc.1.ru"})
    for (const char* encoding : {"UTF-8", "KOI8-R", "CP1251"})
      Check(std::string(name) + " in " + encoding,
            Transcoded(Get((corpus / name).string()), "CP866", encoding),
            seed++, encoding);
}

// A UTF-8 byte-order mark before the first line, the file recognised as
// UTF-8 by it (ASCII after it) or chosen: every line, the first among
// them, edits as it would without the mark, which each save writes first.
TEST_F(RoundTrip, AByteOrderMarkStaysBeforeTheFirstLine) {
  const std::string M(kv::pc::kUtf8Mark);
  readAs = std::nullopt;
  int seed = 0xFEFF;
  Check("ASCII after a mark", M + Assorted("\r\n", "UTF-8", Encoding::kCp866),
        seed++, "UTF-8");
  Check("a long first line after a mark",
        M + Cols(200) + "\n" + std::string(77, 'x') + "\tz\n" +
            Assorted("\n", "UTF-8", Encoding::kCp866),
        seed++, "UTF-8");
  // Chosen: broken sequences and all.
  readAs = Encoding::kUtf8;
  for (const char* end : {"\r\n", "\n", "\r"})
    Check("Russian lines after a mark",
          M + Assorted(end, "UTF-8", Encoding::kUtf8), seed++, "UTF-8");
  // Read as code page 866 the mark is line 1's text.
  readAs = Encoding::kCp866;
  Check("a mark read as code page 866", M + "a\r\nb\r\n", seed++);
}

// About 20 MB and 400 000 lines: opened and saved as it was, and one edit
// near either end changes only its line.
TEST_F(RoundTrip, ATwentyMegabyteDocumentChangesOnlyByTheEdit) {
  const std::string bytes = Configuration(20 << 20);
  ASSERT_GT(std::count(bytes.begin(), bytes.end(), '\n'), 350000);
  Check("20 MB", bytes, 20);
}

// ---- Random key sequences beside a model of lines as strings.

// A character the model knows: its bytes in the document's encoding, the
// UTF-8 the key script types it as (empty: no key types it), its columns
// (a tab's are worked out where it stands), and whether the encoding lacks
// it, so that typing it is refused.
struct Unit {
  std::string bytes;
  std::string typed;
  int width = 1;
  bool refused = false;
  bool operator==(const Unit& o) const { return bytes == o.bytes; }
};

using Units = std::vector<Unit>;

struct ModelLine {
  Units units;
  kv::LineEnd end = kv::LineEnd::kNone;
  bool filler = false;  // only fills the window: written only when needed
};

constexpr int kRows = 23;  // the text window's lines on a 25-row screen

std::string EndOf(kv::LineEnd e) { return std::string(kv::EndBytes(e)); }

// The alphabet of one encoding: what generated lines and typed text are
// made of.
struct Alphabet {
  std::vector<Unit> text;    // characters the encoding has, some typed
  std::vector<Unit> raw;     // bytes that read as no character
  std::vector<Unit> lacked;  // typed, refused
};

Unit Char(const std::string& utf8, const char* iconvName, int width = 1) {
  Unit u;
  u.typed = utf8;
  u.width = width;
  u.bytes = Transcoded(utf8, "UTF-8", iconvName);
  return u;
}

Alphabet AlphabetOf(const char* iconvName, Encoding e) {
  Alphabet a;
  std::vector<std::string> chars = {"a", "b", "k", "Z", " ", " ", ";",
                                    "=", "1", "Ж", "ё", "Я", "\t"};
  for (const std::string& c : chars) a.text.push_back(Char(c, iconvName));
  a.text.back().typed.clear();  // the tab: the Tab key types it
  for (const char* c : {"\u2014", "\u00AB", "\u20AC", "\u2248", "\u2551",
                        "\u25A0", "\u2116", "\u0301", "\U0001F600"}) {
    // What the encoding has of these is text, what it lacks is refused.
    iconv_t cd = iconv_open(iconvName, "UTF-8");
    std::string out(16, '\0');
    char* in = const_cast<char*>(c);
    size_t inLeft = strlen(c), outLeft = out.size();
    char* put = out.data();
    const bool has = iconv(cd, &in, &inLeft, &put, &outLeft) != size_t(-1);
    iconv_close(cd);
    Unit u;
    u.typed = c;
    u.width = c == std::string("\U0001F600") ? 2 : 1;  // wide
    if (has) {
      u.bytes = out.substr(0, out.size() - outLeft);
      a.text.push_back(u);
    } else {
      u.refused = true;
      a.lacked.push_back(u);
    }
  }
  if (e == Encoding::kUtf8) {
    a.text.push_back(Char("\u4E2D", iconvName, 2));  // wide: two columns
    // Bytes that never begin or end a UTF-8 sequence: kept raw whatever
    // stands beside them.
    for (const char* b : {"\xFF", "\xC0", "\x80"}) a.raw.push_back({b, ""});
  }
  if (e == Encoding::kCp1251) a.raw.push_back({"\x98", ""});
  return a;
}

// The document a model begins with: lines, the end they have, lead, tail.
struct ModelDoc {
  std::vector<ModelLine> lines;  // from line 1
  kv::LineEnd newEnd = kv::LineEnd::kCrLf;
  std::string lead, tail;
};

std::string Joined(const Units& units) {
  std::string s;
  for (const Unit& u : units) s += u.bytes;
  return s;
}

// The bytes the model's document is saved as.
std::string ModelBytes(const ModelDoc& d) {
  int last = static_cast<int>(d.lines.size());
  while (last > 0 && d.lines[last - 1].filler) --last;
  std::string out = d.lead;
  for (int i = 0; i < last; ++i) {
    const ModelLine& l = d.lines[i];
    out += Joined(l.units);
    out += l.filler || (l.end == kv::LineEnd::kNone && i + 1 < last)
               ? EndOf(d.newEnd)
               : EndOf(l.end);
  }
  return out + d.tail;
}

// A document of random lines: short ones mostly, some past the window,
// now and then one of thousands of columns; ends of one kind or mixed.
ModelDoc Generate(std::mt19937& random, const Alphabet& a, Encoding e) {
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  ModelDoc d;
  const int style = static_cast<int>(pick(4));  // LF, CR LF, CR, mixed
  const kv::LineEnd ends[] = {kv::LineEnd::kLf, kv::LineEnd::kCrLf,
                              kv::LineEnd::kCr};
  const int n = static_cast<int>(pick(3) == 0 ? pick(4) : pick(60));
  Unit nul{"\0"s, ""}, cr{"\r", ""};
  for (int i = 0; i < n; ++i) {
    ModelLine l;
    const size_t r = pick(100);
    const size_t len = r < 60   ? pick(20)
                       : r < 85 ? 70 + pick(30)
                       : r < 98 ? 150 + pick(200)
                                : 3000 + pick(7000);
    for (size_t k = 0; k < len; ++k) {
      const size_t c = pick(100);
      if (c < 3 && !a.raw.empty())
        l.units.push_back(a.raw[pick(a.raw.size())]);
      else if (c == 3)
        l.units.push_back(nul);
      else if (c == 4 && style != 2)
        l.units.push_back(cr);  // a lone CR stays where a LF ends lines
      else
        l.units.push_back(a.text[pick(a.text.size())]);
    }
    // No header ("=== "), so that no section list opens at the start.
    std::string bytes = Joined(l.units);
    if (bytes.find("===") != std::string::npos) l.units.clear();
    l.end = style == 3 ? ends[pick(2)] : ends[style];
    // A CR at the end of a line ended by LF would be read as a CR LF end.
    if (l.end == kv::LineEnd::kLf && !l.units.empty() &&
        l.units.back().bytes == "\r")
      l.units.pop_back();
    d.lines.push_back(l);
  }
  // The last line may have no end, if that leaves it a line.
  if (n > 0 && pick(3) == 0 && !d.lines.back().units.empty()) {
    d.lines.back().end = kv::LineEnd::kNone;
    if (d.lines.back().units.back().bytes == "\r")
      d.lines.back().units.pop_back();
    if (d.lines.back().units.empty()) d.lines.back().end = ends[0];
  }
  // A LF must stay somewhere for lone CRs to stay in their lines.
  bool lf = false;
  for (const ModelLine& l : d.lines)
    lf = lf || l.end == kv::LineEnd::kLf || l.end == kv::LineEnd::kCrLf;
  if (!lf)
    for (ModelLine& l : d.lines)
      std::erase_if(l.units, [](const Unit& u) { return u.bytes == "\r"; });
  if (e == Encoding::kUtf8 && pick(4) == 0) d.lead = kv::pc::kUtf8Mark;
  if (pick(5) == 0) d.tail = "\x1a" + std::string(pick(2) ? "junk\r\n" : "");
  // The end new lines get: the one most lines have, CR LF on a tie.
  size_t count[4] = {0, 0, 0, 0};
  for (const ModelLine& l : d.lines) ++count[static_cast<int>(l.end)];
  const size_t crlf = count[2], lfs = count[1], crs = count[3];
  d.newEnd = crlf >= lfs && crlf >= crs ? kv::LineEnd::kCrLf
             : lfs >= crs               ? kv::LineEnd::kLf
                                        : kv::LineEnd::kCr;
  return d;
}

// The model of the editor's keys over a document: lines as strings, each
// command's change by the plain rules the editor's users see, undo and redo
// as whole states. Where the cursor stands at the start of each main-loop
// pass (line and column) comes from the editor; what the keys do to the
// lines from here.
class Model {
 public:
  explicit Model(ModelDoc d) : doc_(std::move(d)) {
    if (static_cast<int>(doc_.lines.size()) < kRows) {
      ModelLine f;
      f.filler = true;
      doc_.lines.resize(kRows, f);
    }
    states_.push_back(doc_.lines);
  }

  // One pass: the field over line `line` from column `column` (1-based,
  // display), keys from `at` on up to the one that ends the field, and its
  // command. The index past the keys taken; the column the field gave back.
  size_t Pass(const std::vector<std::string>& keys, size_t k, int line,
              int column, int& givenBack) {
    ModelLine& l = At(line);
    const ModelLine arrival = l;
    Units text = l.units;
    size_t at = CharAtColumn(text, column - 1);
    std::string key;
    for (; k < keys.size(); ++k) {
      key = keys[k];
      if (key.size() > 1 && key[0] == '"') {  // a character
        const Unit& u = typed_.at(key);
        if (u.refused) {
          ++beeps;
        } else {
          text.insert(text.begin() + at, u);
          ++at;
        }
      } else if (key == "<Tab>") {
        text.insert(text.begin() + at, tab_);
        ++at;
      } else if (key == "<Left>") {
        if (at > 0) --at;
      } else if (key == "<Right>") {
        if (at < text.size()) ++at;
      } else if (key == "<Home>") {
        at = 0;
      } else if (key == "<End>") {
        at = text.size();
      } else if (key == "<Backspace>") {
        if (at > 0) text.erase(text.begin() + --at);
      } else if (key == "<Del>" && at < text.size()) {
        text.erase(text.begin() + at);
      } else if (key == "<Alt-Backspace>" && text.empty()) {
        // nothing to put back
      } else {
        break;  // the key ends the field
      }
    }
    givenBack = ColumnOf(text, at) + 1;
    if (k == keys.size()) return k;
    // The line's editing is one change, the key's command the next.
    if (text != l.units) {
      l.units = text;
      if (l.filler) {
        l.filler = false;
        l.end = doc_.newEnd;
      }
      Changed();
    }
    if (key == "<Alt-Backspace>") {
      if (text != arrival.units) {
        At(line) = arrival;
        Changed();
      }
    } else {
      Command(key, line, at);
    }
    return k + 1;
  }

  std::string Bytes() const { return ModelBytes(doc_); }
  void Type(const std::string& key, const Unit& u) { typed_[key] = u; }
  void SetTab(const Unit& u) { tab_ = u; }

  int beeps = 0;

 private:
  ModelLine& At(int line) {
    EXPECT_GE(line, 1);
    EXPECT_LE(line, static_cast<int>(doc_.lines.size()));
    return doc_.lines.at(static_cast<size_t>(line) - 1);
  }
  // The columns each character takes: a tab to the next stop of 8.
  static int ColumnOf(const Units& u, size_t i) {
    int col = 0;
    for (size_t k = 0; k < i && k < u.size(); ++k)
      col += u[k].bytes == "\t" ? 8 - col % 8 : u[k].width;
    return col;
  }
  static size_t CharAtColumn(const Units& u, int col) {
    int at = 0;
    for (size_t k = 0; k < u.size(); ++k) {
      at += u[k].bytes == "\t" ? 8 - at % 8 : u[k].width;
      if (col < at) return k;
    }
    return u.size();
  }
  // Lines first..first+n-1 give way to `in`; the window keeps its rows
  // filled with fillers.
  void Replace(int first, int n, const std::vector<ModelLine>& in) {
    auto& ls = doc_.lines;
    ls.erase(ls.begin() + (first - 1), ls.begin() + (first - 1 + n));
    ls.insert(ls.begin() + (first - 1), in.begin(), in.end());
    ModelLine f;
    f.filler = true;
    if (static_cast<int>(ls.size()) < kRows) ls.resize(kRows, f);
  }
  ModelLine Opened() const {
    ModelLine l;
    l.end = doc_.newEnd;
    return l;
  }
  void Changed() {
    states_.resize(done_ + 1);
    states_.push_back(doc_.lines);
    ++done_;
  }

  void Command(const std::string& key, int line, size_t at) {
    const int count = static_cast<int>(doc_.lines.size());
    ModelLine l = At(line);
    if (key == "<Enter>") {
      if (at == 0) {
        Replace(line, 1, {Opened(), l});
      } else if (at >= l.units.size()) {
        Replace(line, 1, {l, Opened()});
      } else {
        // Both halves keep the line's end.
        ModelLine head = l, tail = l;
        head.units.resize(at);
        tail.units.erase(tail.units.begin(), tail.units.begin() + at);
        head.filler = tail.filler = false;
        Replace(line, 1, {head, tail});
      }
      Changed();
    } else if (key == "<Del>") {  // past the text: the next line joins
      if (line >= count) return;
      const ModelLine next = At(line + 1);
      if (l.units.empty() || (next.filler && next.units.empty())) {
        Replace(l.units.empty() ? line : line + 1, 1, {});
      } else {
        ModelLine joined = l;
        joined.units.insert(joined.units.end(), next.units.begin(),
                            next.units.end());
        joined.filler = false;
        joined.end = next.filler ? doc_.newEnd : next.end;
        Replace(line, 2, {joined});
      }
      Changed();
    } else if (key == "<Ctrl-Y>") {
      buffer_ = l.units;
      bufferEnd_ = l.filler ? kv::LineEnd::kNone : l.end;
      Replace(line, 1, {});
      Changed();
    } else if (key == "<Shift-Ins>" || key == "<Ctrl-U>") {
      // A line that had no end, or an end that would not end a line here,
      // takes the document's.
      ModelLine pasted;
      pasted.units = buffer_;
      const bool crEnds = doc_.newEnd == kv::LineEnd::kCr;
      pasted.end = bufferEnd_ == kv::LineEnd::kNone ||
                           (bufferEnd_ == kv::LineEnd::kCr) != crEnds
                       ? doc_.newEnd
                       : bufferEnd_;
      Replace(line, 0, {pasted});
      Changed();
    } else if (key == "<Ins>") {
      if (!l.units.empty() && l.units[0].bytes == ";")
        l.units.erase(l.units.begin());
      else
        l.units.insert(l.units.begin(), typed_.at("\";\""));
      if (l.filler) {
        l.filler = false;
        l.end = doc_.newEnd;
      }
      At(line) = l;
      Changed();
    } else if (key == "<Ctrl-Z>") {
      if (done_ == 0) {
        ++beeps;
        return;
      }
      doc_.lines = states_[--done_];
    } else if (key == "<Ctrl-R>") {
      if (done_ + 1 >= states_.size()) {
        ++beeps;
        return;
      }
      doc_.lines = states_[++done_];
    }
    // The moves change no line.
  }

  ModelDoc doc_;
  std::vector<std::vector<ModelLine>> states_;  // after each change
  size_t done_ = 0;                             // the state in force
  Units buffer_;
  kv::LineEnd bufferEnd_ = kv::LineEnd::kNone;
  std::map<std::string, Unit> typed_;
  Unit tab_;
};

class RandomEdits : public ::testing::Test {
 protected:
  kvtest::TempFolder tmp;
  std::string path = tmp.Path("doc.cfg");
};

TEST_F(RandomEdits, TheSavedFileIsTheModels) {
  const char* const kMoves[] = {
      "<Up>",       "<Down>", "<PgUp>",  "<PgDn>", "<Ctrl-Home>",
      "<Ctrl-End>", "<Left>", "<Right>", "<Home>", "<End>"};
  const char* const kEdits[] = {"<Enter>",  "<Backspace>", "<Del>",
                                "<Del>",    "<Ctrl-Y>",    "<Shift-Ins>",
                                "<Ctrl-U>", "<Ins>",       "<Ctrl-Z>",
                                "<Ctrl-R>", "<Tab>",       "<Alt-Backspace>"};
  int runs = 0;
  for (const auto& e : kEncodings) {
    SCOPED_TRACE(e.iconvName);
    const Alphabet a = AlphabetOf(e.iconvName, e.encoding);
    for (int seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      std::mt19937 random(seed * 31 + static_cast<int>(e.encoding));
      auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
      const ModelDoc doc = Generate(random, a, e.encoding);
      const std::string bytes = ModelBytes(doc);
      Put(path, bytes);

      // The keys: moves, edits, and typed characters (some refused).
      std::vector<std::string> keys;
      std::map<std::string, Unit> typed;
      for (int k = 0, n = 50 + static_cast<int>(pick(250)); k < n; ++k) {
        const size_t r = pick(100);
        if (r < 35) {
          keys.push_back(kMoves[pick(std::size(kMoves))]);
        } else if (r < 60) {
          keys.push_back(kEdits[pick(std::size(kEdits))]);
        } else {
          const bool lacked = !a.lacked.empty() && pick(10) == 0;
          const Unit& u = lacked ? a.lacked[pick(a.lacked.size())]
                                 : a.text[pick(a.text.size())];
          if (u.typed.empty()) continue;  // the tab: its key
          std::string key = "\"" + (u.typed == "\"" ? "\\\"" : u.typed) + "\"";
          typed[key] = u;
          keys.push_back(key);
        }
      }
      typed["\";\""] = a.text[6];
      std::string script;
      for (const std::string& k : keys) script += k;
      // The model ends where the editor does: Esc ends the last field.
      std::vector<std::string> modelKeys = keys;
      modelKeys.push_back("<Esc>");

      EditorRun run;
      kv::TextLines.Clear();
      kv::TextLines.SetReadAs(e.encoding);
      kv::SectionList.Dim(0);
      ASSERT_EQ(kv::LoadVC(path, kv::TextLines, kv::SectionList), -1);
      ASSERT_LE(kv::SectionList.UBound(), 1);
      EXPECT_EQ(kv::DocumentBytes(kv::TextLines), bytes);
      std::vector<std::pair<int, int>> passes;  // line and column, each pass
      run.onPass = [&](const kv::edit::EditState& st) {
        passes.push_back({kv::edit::CurrentLine(st), kv::CursorColumn});
      };
      EXPECT_TRUE(run.Run(script + "<Esc><Enter>", path));

      Model model(doc);
      for (const auto& [key, unit] : typed) model.Type(key, unit);
      model.SetTab(a.text[12]);
      size_t k = 0;
      for (size_t p = 0; p < passes.size() && k < modelKeys.size(); ++p) {
        int column = 0;
        k = model.Pass(modelKeys, k, passes[p].first, passes[p].second, column);
        // Up and Down keep the column the field gave back.
        const std::string& ended = modelKeys[k - 1];
        if (p + 1 < passes.size() && (ended == "<Up>" || ended == "<Down>")) {
          EXPECT_EQ(passes[p + 1].second, column) << "pass " << p;
        }
      }
      EXPECT_EQ(k, modelKeys.size()) << "keys left over for the model";
      const std::string d = kvtest::FirstDifference(Get(path), model.Bytes());
      EXPECT_TRUE(d.empty()) << d << "\n  keys: " << script;
      EXPECT_EQ(run.console.beeps, model.beeps);
      if (!d.empty()) return;  // one sequence to look at is enough
      ++runs;
    }
  }
  EXPECT_EQ(runs, 160);
}

}  // namespace
