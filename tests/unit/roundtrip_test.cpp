// A save changes only what the user changed. Every file of the corpus and a
// table of made-up documents is opened, given one edit on a line chosen at
// random (seeded), and saved; the file must be the original with exactly
// that change, worked out here from the bytes by rules of this test's own.
// Opening and saving without a change gives the same bytes.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include "document/document.h"
#include "document_fixture.h"
#include "editor_harness.h"
#include "temp_folder.h"

namespace {

using doctest::Get;
using doctest::Put;

namespace fs = std::filesystem;
using edtest::EditorRun;
using namespace std::string_literals;

// ---- The file as lines, by the loader's rules, written plainly.

struct Line {
  std::string content;  // the bytes, NULs and tabs as they are
  std::string end;      // "\r\n", "\r", "\n" or ""
};

struct File {
  std::vector<Line> lines;
  std::string tail;  // what follows the last line: NULs, Ctrl+Z and after
  std::string newEnd;
};

// The documents made here hold no NUL next to a line end and no CR right
// after a LF, so the line ends are found by looking at two bytes.
File Parse(const std::string& bytes) {
  File f;
  size_t z = bytes.find('\x1a');
  std::string body = bytes.substr(0, z);
  bool lf = body.find('\r') == std::string::npos;
  size_t i = 0;
  while (i < body.size() && body.find_first_not_of('\0', i) != body.npos) {
    Line l;
    size_t e = body.find(lf ? '\n' : '\r', i);
    if (e == std::string::npos) {
      l.content = body.substr(i);
      i = body.size();
    } else {
      l.content = body.substr(i, e - i);
      l.end = lf || e + 1 >= body.size() || body[e + 1] != '\n'
                  ? body.substr(e, 1)
                  : "\r\n";
      i = e + l.end.size();
    }
    f.lines.push_back(l);
  }
  f.tail = bytes.substr(i);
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
  std::string out;
  for (size_t i = 0; i < f.lines.size(); ++i) {
    const Line& l = f.lines[i];
    out += l.content;
    out += l.end.empty() && i + 1 < f.lines.size() ? f.newEnd : l.end;
  }
  return out + f.tail;
}

std::string WithoutNuls(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '\0') out += c;
  return out;
}

// The 80 columns the editor shows: NULs gone, cut to 80, tabs as eight
// blanks, cut to 80 again.
std::string Shown(const std::string& content) {
  std::string cut = WithoutNuls(content).substr(0, 80), out;
  for (char c : cut) out += c == '\t' ? std::string(8, ' ') : std::string(1, c);
  out.resize(80, ' ');
  return out.substr(0, 80);
}

std::string Trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Where the columns past 80 begin in content, and how many of its columns
// the byte there shows; npos when only blanks pass column 80.
size_t RestOf(const std::string& content, int& shownCols) {
  int col = 0;
  size_t i = 0;
  for (; i < content.size(); ++i) {
    int w = content[i] == '\0' ? 0 : content[i] == '\t' ? 8 : 1;
    if (col + w > 80) break;
    col += w;
  }
  shownCols = 80 - col;
  if (content.find_first_not_of(std::string(" \t\0", 3), i) == content.npos)
    return std::string::npos;
  return i;
}

bool IsLong(const std::string& content) {
  int cols = 0;
  return RestOf(content, cols) != std::string::npos;
}

// A long line after its first 80 columns became visible: the hidden rest
// follows them, a tab across column 80 as the blanks it stands for.
std::string Rebuilt(const std::string& content, const std::string& visible) {
  int cols = 0;
  size_t rest = RestOf(content, cols);
  if (cols > 0)
    return visible + std::string(8 - cols, ' ') + content.substr(rest + 1);
  return visible + content.substr(rest);
}

// ---- The edits, each as keys and as the change it makes.

enum Edit { kType, kEnter, kJoin, kCut, kCutPaste, kComment };
const char* const kEditNames[] = {"type",   "Enter",          "Del join",
                                  "Ctrl+Y", "Ctrl+Y, Ctrl+U", "Ins"};

// Keys that bring the cursor to line n from anywhere in the document.
std::string GoTo(int n) {
  std::string keys = "<Ctrl-Home><Up*23>";
  // Each PgDn moves the window by 22 lines and puts the cursor on its
  // last row.
  int pages = n <= 23 ? 0 : (n - 23) / 22;
  if (pages == 0) return keys + "<Down*" + std::to_string(n - 1) + ">";
  int line = 23 + 22 * pages;
  keys += "<PgDn*" + std::to_string(pages) + ">";
  if (n > line) keys += "<Down*" + std::to_string(n - line) + ">";
  return keys;
}

// The edit on line k (and j) as keys, and what it does to f; typed is the
// character kType types (code page 866).
std::string Apply(Edit edit, int k, int j, File& f,
                  const std::string& typed = "Q") {
  std::vector<Line>& ls = f.lines;
  Line& l = ls[k - 1];
  const std::string shown = Shown(l.content);
  const bool last = k == static_cast<int>(ls.size());
  switch (edit) {
    case kType:
      // A full line refuses the character; a long one is always full.
      if (!IsLong(l.content) && Trimmed(shown).size() < 80)
        l.content = typed + Trimmed(shown);
      return GoTo(k) + "<Home>\"" + kv::pc::Utf8OfText(typed) + "\"";
    case kEnter:
      // At 32 767 lines the document may not grow: a notice, dismissed.
      if (ls.size() >= 32767) return GoTo(k) + "<Home><Enter><Enter>";
      ls.insert(ls.begin() + (k - 1), Line{"", f.newEnd});
      return GoTo(k) + "<Home><Enter>";
    case kJoin: {
      // End: after the text, or on column 80 of a full line, which Del
      // then takes away.
      if (IsLong(l.content)) {
        // What was hidden moves into view; the join is refused.
        l.content = Rebuilt(l.content, shown.substr(0, 79));
        return GoTo(k) + "<End><Del>";
      }
      std::string head = Trimmed(shown);
      const bool full = head.size() == 80;
      if (full) head = Trimmed(head.substr(0, 79));
      if (full) l.content = head;
      if (!last) {
        const Line& next = ls[k];
        std::string tail = Trimmed(Shown(next.content));
        if (head.empty()) {
          ls.erase(ls.begin() + (k - 1));  // Del on an empty line
        } else if (!IsLong(next.content) && head.size() + tail.size() <= 80) {
          if (full || !tail.empty()) l.content = head + tail;
          ls.erase(ls.begin() + k);
        }
      }
      return GoTo(k) + "<End><Del>";
    }
    case kCut:
      ls.erase(ls.begin() + (k - 1));
      return GoTo(k) + "<Ctrl-Y>";
    case kCutPaste: {
      Line moved = l;
      ls.erase(ls.begin() + (k - 1));
      ls.insert(ls.begin() + (j - 1), moved);
      return GoTo(k) + "<Ctrl-Y>" + GoTo(j) + "<Ctrl-U>";
    }
    case kComment: {
      std::string now = shown[0] == ';' ? shown.substr(1) : ";" + shown;
      int cols = 0;
      size_t rest = RestOf(l.content, cols);
      if (rest == std::string::npos) {
        l.content = Trimmed(now.substr(0, 80));
      } else {
        l.content = Rebuilt(l.content, now);  // the hidden rest stays
      }
      return GoTo(k) + "<Ins>";
    }
  }
  return "";
}

// ---- The documents.

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string Cols(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// Lines of every kind the table asks for, ended by end.
std::string Assorted(const std::string& end) {
  const std::vector<std::string> lines = {
      "; a comment",
      "Key = value",
      "\tIndented = 1",
      "Tabbed\t= two\t; note",
      Cols(79),
      Cols(80),
      Cols(81),
      Cols(200),
      std::string(77, 'x') + "\tafter a tab that crosses column 80",
      std::string(70, 'y') + "\t\t\tz",
      "trailing blanks   ",
      std::string(20, ' ') + "  ",
      "",
      "a NUL\0inside"s,
      "=== Section ===",
      "   indented ; comment",
      "Key2 = " + std::string(72, 'v') + "   more past 80",
  };
  std::string out;
  for (const std::string& l : lines) out += l + end;
  return out;
}

struct Doc {
  std::string what;
  std::string bytes;
};

std::vector<Doc> Table() {
  std::vector<Doc> docs = {
      {"LF", Assorted("\n")},
      {"CR LF", Assorted("\r\n")},
      {"lone CR", Assorted("\r")},
      {"mixed ends", "a\r\nb\nc\r\nd\re\r\n" + Assorted("\r\n") + "f\rg\r\n"},
      {"LF, no final end", Assorted("\n") + "last"},
      {"CR LF, no final end", Assorted("\r\n") + "last"},
      {"Ctrl+Z at the end", Assorted("\r\n") + "\x1a"},
      {"bytes after Ctrl+Z", Assorted("\r\n") + "\x1a" + "junk\r\nmore\0\xff"s},
      {"Ctrl+Z after a line without end", Assorted("\n") + "x\x1atail"},
      {"NULs after the last line", Assorted("\n") + "\0\0"s},
      {"one line", "only\r\n"},
      {"one LF line", "only\n"},
      {"short LF file", "a\nb\n"},
  };
  // 131 072 bytes.
  std::string big;
  for (int i = 0; big.size() < 131072; ++i)
    big += i % 5 == 0 ? "\tKey" + std::to_string(i) + "\t= value   \r\n"
                      : Cols(i % 120) + "\r\n";
  big.resize(131072 - 2);
  big += "\r\n";
  docs.push_back({"131 072 bytes", big});
  // 32 767 lines, most of them empty.
  std::string many = Repeat("\n", 32760);
  for (int i = 0; i < 7; ++i) many += "line " + std::to_string(i) + "\n";
  docs.push_back({"32 767 lines", many});
  return docs;
}

// The same kinds of line in Russian, for the other encodings.
std::string Russian(int n) {
  static const std::string kLetters = kv::pc::Cp866OfUtf8(
      "НастройкипочтыдляузлаЁёадресипарольсервераЖжЩщЪъЭэЮюЯя");
  std::string s;
  for (int i = 0; i < n; ++i) s += kLetters[i % kLetters.size()];
  return s;
}

std::string AssortedRussian(const std::string& end) {
  const std::vector<std::string> lines = {
      kv::pc::Cp866OfUtf8("; Настройки почты"),
      kv::pc::Cp866OfUtf8("Имя = Иван Петров"),
      "\t" + Russian(12) + " = 1",
      Russian(79),
      Russian(80),
      Russian(81),
      Russian(200),
      Russian(77) + "\t" + Russian(30),
      Russian(20) + "   ",
      "",
      Russian(5) + "\0"s + Russian(5),
      kv::pc::Cp866OfUtf8("=== Раздел ==="),
      "Key2 = " + Russian(72) + "   " + Russian(10),
  };
  std::string out;
  for (const std::string& l : lines) out += l + end;
  return out;
}

// Code page 866 bytes in another encoding (iconv's name), character by
// character.
std::string Transcoded(const std::string& cp866, const char* to) {
  iconv_t cd = iconv_open(to, "CP866");
  std::string out(cp866.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(cp866.data());
  size_t inLeft = cp866.size();
  char* put = out.data();
  size_t outLeft = out.size();
  if (iconv(cd, &in, &inLeft, &put, &outLeft) == size_t(-1))
    ADD_FAILURE() << "iconv to " << to << " failed";
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// ---- The test.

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

  // In another encoding than code page 866 (iconv's name), the document is
  // bytes in that encoding; the edits are worked out on its code page 866
  // form and the expected file is their result in that encoding, with a
  // Cyrillic letter typed. The mark comes before the file's bytes, and
  // before the expected ones.
  void Check(const std::string& what, const std::string& cp866, int seed,
             const char* encoding = nullptr) {
    SCOPED_TRACE(what);
    auto in = [&](const std::string& b) {
      return encoding ? Transcoded(b, encoding) : b;
    };
    const std::string bytes = mark + in(cp866);
    const std::string typed = encoding ? kv::pc::Cp866OfUtf8("Ж") : "Q";
    EXPECT_TRUE(Edited(bytes, "") == bytes) << "saved without a change";
    const File original = Parse(cp866);
    const int n = static_cast<int>(original.lines.size());
    if (n == 0) return;
    std::mt19937 random(seed);
    // A short document has each of its lines edited in turn; a long one
    // a few lines at random.
    std::vector<std::pair<Edit, int>> runs;
    for (Edit edit : {kType, kEnter, kJoin, kCut, kCutPaste, kComment})
      for (int r = 0; r < (n <= 40 ? n : 3); ++r)
        runs.push_back(
            {edit, n <= 40 ? r + 1
                           : std::uniform_int_distribution<int>(1, n)(random)});
    for (auto [edit, k] : runs) {
      int j = n > 1 ? std::uniform_int_distribution<int>(1, n - 1)(random) : 1;
      File want = original;
      std::string keys = Apply(edit, k, j, want, typed);
      SCOPED_TRACE(std::string(kEditNames[edit]) + " on line " +
                   std::to_string(k) +
                   (edit == kCutPaste ? " to line " + std::to_string(j) : ""));
      std::string got = Edited(bytes, keys);
      std::string expected = mark + in(Bytes(want));
      if (got != expected) {
        // The first difference, with a little around it.
        size_t at = 0;
        while (at < got.size() && at < expected.size() &&
               got[at] == expected[at])
          ++at;
        size_t from = at > 40 ? at - 40 : 0;
        ADD_FAILURE() << "first difference at byte " << at << "\n  got:  "
                      << ::testing::PrintToString(got.substr(from, 100))
                      << "\n  want: "
                      << ::testing::PrintToString(expected.substr(from, 100));
      }
    }
  }

  kvtest::TempFolder tmp;
  std::string path = tmp.Path("doc.cfg");
  std::optional<kv::pc::Encoding> readAs;  // recognised unless set
  std::string mark;  // the bytes before the document's first line
};

TEST_F(RoundTrip, EachCorpusFileChangesOnlyByTheEdit) {
  fs::path corpus = fs::path(KVEDIT_SOURCE_DIR) / "tests" / "corpus";
  int seed = 866;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.path().filename() == "SOURCES.md") continue;
    Check(entry.path().filename().string(), Get(entry.path().string()), seed++);
  }
}

TEST_F(RoundTrip, EachMadeUpDocumentChangesOnlyByTheEdit) {
  int seed = 4711;
  for (const Doc& doc : Table()) Check(doc.what, doc.bytes, seed++);
}

// Each Cyrillic document of the corpus in each other encoding, recognised
// from its bytes: one edit changes only the edited line, in the file's own
// encoding.
TEST_F(RoundTrip, CorpusInEachEncodingChangesOnlyByTheEdit) {
  fs::path corpus = fs::path(KVEDIT_SOURCE_DIR) / "tests" / "corpus";
  int seed = 1251;
  for (const char* name : {"stamp.ru", "FDSETUP.DEF", "Russian.isl",
                           "mc-event-README.ru", "mc.1.ru"})
    for (const char* encoding : {"UTF-8", "KOI8-R", "CP1251"})
      Check(std::string(name) + " in " + encoding,
            Get((corpus / name).string()), seed++, encoding);
}

TEST_F(RoundTrip, RussianDocumentsInEachEncodingChangeOnlyByTheEdit) {
  const struct {
    const char* iconvName;
    kv::pc::Encoding encoding;
  } kEncodings[] = {{"CP866", kv::pc::Encoding::kCp866},
                    {"UTF-8", kv::pc::Encoding::kUtf8},
                    {"KOI8-R", kv::pc::Encoding::kKoi8r},
                    {"CP1251", kv::pc::Encoding::kCp1251}};
  int seed = 8;
  for (const auto& e : kEncodings) {
    readAs = e.encoding;
    for (const char* end : {"\r\n", "\n", "\r"})
      Check(std::string("Russian lines in ") + e.iconvName,
            AssortedRussian(end), seed++, e.iconvName);
  }
}

// A UTF-8 byte-order mark before the first line, the file recognised as
// UTF-8 by it (ASCII after it) or chosen: every line, the first among
// them, edits as it would without the mark, which each save writes first.
TEST_F(RoundTrip, AByteOrderMarkStaysBeforeTheFirstLine) {
  mark = kv::pc::kUtf8Mark;
  int seed = 0xFEFF;
  Check("ASCII after a mark", Assorted("\r\n"), seed++);
  Check("a long first line after a mark",
        Cols(200) + "\n" + std::string(77, 'x') + "\tz\n" + Assorted("\n"),
        seed++);
  Check("a tab across column 80 on the first line after a mark",
        std::string(77, 'x') + "\tz\r" + Assorted("\r"), seed++);
  readAs = kv::pc::Encoding::kUtf8;
  for (const char* end : {"\r\n", "\n"})
    Check("Russian lines after a mark", AssortedRussian(end), seed++, "UTF-8");
}

}  // namespace
