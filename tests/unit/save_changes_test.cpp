// What a save would change: the line diff (shortest, and correct past its
// bound), and the summary told from the bytes written and those on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "document/changes.h"
#include "platform/cp866.h"
#include "platform/encoding.h"
#include "temp_folder.h"

namespace {

using kv::ChangeRun;
using kv::pc::Encoding;

// The views point into the strings of the vector passed in, so that vector must outlive them.
// Callers pass named vectors, never a temporary.
std::vector<std::string_view> Views(const std::vector<std::string>& lines) {
  return {lines.begin(), lines.end()};
}

// The runs turn a into b, lie in order and call no equal pair of lines a
// change at their edges; the number of lines they hold.
int CheckRuns(const std::vector<std::string>& a,
              const std::vector<std::string>& b,
              const std::vector<ChangeRun>& runs) {
  // The lines of b as rebuilt from a and the runs, while i is the next line of a not yet used.
  // Every run is checked against both positions.
  std::vector<std::string> made;
  int i = 0, edits = 0;
  for (const ChangeRun& r : runs) {
    // A run may begin where the last one ended but not before it, so runs that overlap or are out
    // of order fail here.
    EXPECT_GE(r.oldAt, i);
    // A run that neither removes nor adds a line is refused.
    EXPECT_GE(r.oldCount + r.newCount, 1);
    for (; i < r.oldAt; ++i) made.push_back(a[i]);
    // With the unchanged lines copied, the count of lines made must be the run's place in b. A gap
    // between runs therefore has the same length on both sides.
    EXPECT_EQ(static_cast<int>(made.size()), r.newAt);
    for (int k = 0; k < r.newCount; ++k) made.push_back(b[r.newAt + k]);
    // Removed lines are skipped, not copied. For run(2, 1, 2, 1) on abcdef, a and b are copied, X
    // is taken from b, and i moves from 2 to 3, past c.
    i += r.oldCount;
    // A changed line counts twice, once as removed and once as added, which is the measure
    // ShortestEdits uses too.
    edits += r.oldCount + r.newCount;
  }
  for (; i < static_cast<int>(a.size()); ++i) made.push_back(a[i]);
  // Lines inside the runs were taken from b itself, so a difference here means that lines outside
  // the runs were wrongly called equal, or that lines were missed or surplus at the end.
  EXPECT_EQ(made, b);
  return edits;
}

// Lines removed plus lines added by the shortest script: n + m - 2 LCS.
int ShortestEdits(const std::vector<std::string>& a,
                  const std::vector<std::string>& b) {
  const size_t n = a.size(), m = b.size();
  // l[x][y] is the length of the longest common subsequence of a from line x on and b from line y
  // on. The extra row and column stay 0: nothing is in common with an empty rest.
  std::vector<std::vector<int>> l(n + 1, std::vector<int>(m + 1, 0));
  // Both loops run backwards because each cell needs the ones after it. The index is unsigned, so
  // it is tested before it is decremented; a test for x >= 0 would never end.
  for (size_t x = n; x-- > 0;)
    for (size_t y = m; y-- > 0;)
      l[x][y] = a[x] == b[y] ? l[x + 1][y + 1] + 1
                             : std::max(l[x + 1][y], l[x][y + 1]);
  // For abcdef and abXdef the common part is abdef, so 6 + 6 - 2 * 5 = 2: one line removed and one
  // added.
  return static_cast<int>(n + m) - 2 * l[0][0];
}

// Each letter becomes a line of its own, without a line end. An empty string gives no lines at
// all, not one empty line.
std::vector<std::string> Split(const std::string& letters) {
  std::vector<std::string> out;
  for (char c : letters) out.push_back(std::string(1, c));
  return out;
}

TEST(DiffLines, RunsOfTheShortestDiff) {
  struct Case {
    const char* name;
    std::string a, b;
    std::vector<ChangeRun> runs;
  };
  // The arguments go in the order old position, old count, new position, new count. Positions
  // count from 0, and a count of 0 marks a pure addition or removal before that position.
  auto run = [](int oa, int oc, int na, int nc) {
    ChangeRun r;
    r.oldAt = oa, r.oldCount = oc, r.newAt = na, r.newCount = nc;
    return r;
  };
  const std::vector<Case> cases = {
      {"nothing changed", "abcdef", "abcdef", {}},
      {"one line changed", "abcdef", "abXdef", {run(2, 1, 2, 1)}},
      {"many apart",
       "abcdefghij",
       "aXcdeYghiZ",
       {run(1, 1, 1, 1), run(5, 1, 5, 1), run(9, 1, 9, 1)}},
      {"added at the start", "abc", "XYabc", {run(0, 0, 0, 2)}},
      {"added at the end", "abc", "abcXY", {run(3, 0, 3, 2)}},
      {"removed at both ends",
       "XabcY",
       "abc",
       {run(0, 1, 0, 0), run(4, 1, 3, 0)}},
      {"a block moved down",
       "abcdefgh",
       "adefbcgh",
       {run(1, 2, 1, 0), run(6, 0, 4, 2)}},
      {"everything new", "abc", "XYZW", {run(0, 3, 0, 4)}},
      {"from nothing", "", "abc", {run(0, 0, 0, 3)}},
      {"to nothing", "abc", "", {run(0, 3, 0, 0)}},
  };
  for (const Case& c : cases) {
    const auto a = Split(c.a), b = Split(c.b);
    // Starts as true so that the check below passes only if DiffLines itself sets it to false.
    bool paired = true;
    const std::vector<ChangeRun> runs =
        kv::DiffLines(Views(a), Views(b), paired);
    EXPECT_EQ(runs, c.runs) << c.name;
    EXPECT_FALSE(paired) << c.name;
    CheckRuns(a, b, runs);
  }
}

TEST(DiffLines, ShortestOnRandomTextsAndCorrectPastItsBound) {
  // The fixed seed gives the same texts on each run, so a failing round can be repeated by its
  // number.
  std::mt19937 random(23);
  for (int round = 0; round < 400; ++round) {
    // Few letters: many equal lines, many ways to pair them.
    const int letters = 2 + round % 5;
    auto text = [&](int n) {
      std::string s;
      for (int k = 0; k < n; ++k)
        s += static_cast<char>('a' + random() % letters);
      return Split(s);
    };
    // Lengths go from 0 to 39, so empty texts on either side can come up too.
    const auto a = text(random() % 40), b = text(random() % 40);
    bool paired = true;
    const int edits =
        CheckRuns(a, b, kv::DiffLines(Views(a), Views(b), paired));
    EXPECT_FALSE(paired);
    // Equal lines can allow several shortest diffs, so the number of edits is compared here and
    // not the runs themselves.
    EXPECT_EQ(edits, ShortestEdits(a, b)) << "round " << round;
    // A budget of a few steps: the rest paired in order, still a diff.
    kv::DiffLines(Views(a), Views(b), paired, 3);
    // The count returned is not compared with the shortest, since a diff cut off by its budget may
    // be longer. Only the checks inside CheckRuns apply.
    CheckRuns(a, b, kv::DiffLines(Views(a), Views(b), paired, 3));
  }
}

TEST(DiffLines, AHugeChangeStaysFast) {
  // Every other line of 200 000 changed (a document put in another
  // encoding): past the bound the lines are paired, which finds each one.
  std::vector<std::string> a, b;
  for (int k = 0; k < 200000; ++k) {
    a.push_back("line " + std::to_string(k));
    b.push_back(k % 2 ? "changed " + std::to_string(k) : a.back());
  }
  const auto start = std::chrono::steady_clock::now();
  // Starts as false, the opposite of the other tests, because here the call has to set it.
  bool paired = false;
  const std::vector<ChangeRun> runs = kv::DiffLines(Views(a), Views(b), paired);
  // The clock is read again before any checking, so building the texts and CheckRuns are not part
  // of the time.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  EXPECT_TRUE(paired);
  // The 100 000 odd lines differ, and each counts as one removed and one added.
  EXPECT_EQ(CheckRuns(a, b, runs), 200000);
  // Unbounded, the shortest diff would take some 10^11 steps: minutes.
  // Bounded it is a fraction of a second, a second under the sanitizers.
  EXPECT_LT(seconds, 10.0);
}

// --- The summary -----------------------------------------------------------

std::string Cp(const char* utf8) { return kv::pc::Cp866OfUtf8(utf8); }
// Text of the Cyrillic lines in encoding e.
std::string In(Encoding e, const char* utf8) {
  // The text takes two steps, from the UTF-8 of the source to CP866 and from there to e.
  return kv::pc::Encode(e, Cp(utf8));
}

// The cases are filled by position, so a field added or moved here shifts the values in each of
// them.
struct SummaryCase {
  const char* name;
  // No value means there is no file, which differs from a file with no bytes in it.
  std::optional<std::string> disk;
  std::string written;
  Encoding encoding = Encoding::kCp866;
  std::optional<Encoding> readAs = Encoding::kCp866;
  kv::SaveSituation situation;
  std::string summary;  // UTF-8
};

void ExpectSummaries(const std::vector<SummaryCase>& cases) {
  for (const SummaryCase& c : cases) {
    // CompareSave takes the written bytes first, while a case lists the disk first.
    const kv::SaveChanges changes =
        kv::CompareSave(c.written, c.disk, c.encoding, c.readAs);
    // The expected text is turned from UTF-8 into CP866, the form in which the summary is
    // compared. This matters for the Cyrillic section name.
    EXPECT_EQ(kv::ChangesSummary(changes, c.situation), Cp(c.summary.c_str()))
        << c.name;
  }
}

// Each of the three parts ends with CR LF, so they can be joined in order without running two
// lines together.
const std::string kHead = "; head\r\n; 2\r\n; 3\r\n";
const std::string kSystem = "=== System ===\r\nA=1\r\nB=2\r\nC=3\r\n";
const std::string kLinks = "=== Links ===\r\nL=1\r\nM=2\r\n";

TEST(ChangesSummary, LinesSectionsAndEnds) {
  kv::SaveSituation copy;
  copy.copyName = "mail.cfg.save";
  kv::SaveSituation since;
  since.changedSinceRead = true;
  // In the case with many changes, the head line and B are changed, D=4 is added and L=1 is
  // removed. In the moved block, C=3 is the same line taken out and put back, so it is told as one
  // move. With another end added, b gains the LF and the new last line c has none.
  ExpectSummaries({
      {"one change",
       kHead + kSystem + kLinks,
       kHead + "=== System ===\r\nA=1\r\nB=5\r\nC=3\r\n" + kLinks,
       Encoding::kCp866,
       Encoding::kCp866,
       {},
       "1 line changed, in section System; CP866 and CR LF kept; nothing "
       "else changes"},
      {"many, in two sections and before them",
       kHead + kSystem + kLinks,
       "; HEAD\r\n; 2\r\n; 3\r\n=== System ===\r\nA=1\r\nB=5\r\nC=3\r\nD=4\r\n"
       "=== Links ===\r\nM=2\r\n",
       Encoding::kCp866,
       Encoding::kCp866,
       {},
       "2 lines changed, 1 added, 1 removed, before the first section and in "
       "sections System and Links; CP866 and CR LF kept; nothing else changes"},
      {"only a line end changed",
       kHead + kSystem,
       kHead + "=== System ===\r\nA=1\nB=2\r\nC=3\r\n",
       Encoding::kCp866,
       Encoding::kCp866,
       {},
       "1 line end changed from CR LF to LF, in section System; CP866 kept; "
       "nothing else changes"},
      {"a block moved",
       kHead + kSystem + kLinks,
       kHead + "=== System ===\r\nC=3\r\nA=1\r\nB=2\r\n" + kLinks,
       Encoding::kCp866,
       Encoding::kCp866,
       {},
       "1 line moved, in section System; CP866 and CR LF kept; nothing else "
       "changes"},
      {"lines added at the start and removed at the end, no sections",
       "a\nb\nc\n",
       "x\ny\na\nb\n",
       Encoding::kCp866,
       Encoding::kCp866,
       {},
       "2 lines added, 1 removed; CP866 and LF kept; nothing else changes"},
      {"an added line with another end, the last line given one",
       "a\r\nb",
       "a\r\nb\nc",
       Encoding::kCp866,
       Encoding::kCp866,
       {},
       "1 line added, 1 line end changed from no end to LF; CP866 and CR LF "
       "kept; nothing else changes"},
      {"a document recovered from an emergency copy", kHead + kSystem,
       kHead + kSystem + "D=4\r\n", Encoding::kCp866, Encoding::kCp866, copy,
       "1 line added, in section System; CP866 and CR LF kept; the emergency "
       "copy mail.cfg.save is removed; nothing else changes"},
      {"the file changed on disk since it was read", "A=1\r\nB=other\r\n",
       "A=1\r\nB=2\r\n", Encoding::kCp866, Encoding::kCp866, since,
       "the file changed on disk since it was read, compared as it is now; 1 "
       "line changed; CP866 and CR LF kept; nothing else changes"},
      {"nothing to write",
       "a\r\n",
       "a\r\n",
       Encoding::kCp866,
       Encoding::kCp866,
       {},
       "the file already holds these bytes: nothing changes"},
      {"a new file",
       std::nullopt,
       "a\nb\nc\n",
       Encoding::kCp866,
       std::nullopt,
       {},
       "a new file of 3 lines, CP866 with LF ends"},
      {"a new, empty file",
       std::nullopt,
       "",
       Encoding::kUtf8,
       std::nullopt,
       {},
       "a new, empty file, UTF-8"},
  });
}

TEST(ChangesSummary, EncodingsMarkAndTail) {
  std::vector<SummaryCase> cases;
  // The same edit in each encoding, the section's name in it.
  for (Encoding e : {Encoding::kCp866, Encoding::kUtf8, Encoding::kKoi8r,
                     Encoding::kCp1251}) {
    // The heading is encoded like the rest, so the section can be named only if its bytes are read
    // in that encoding.
    const std::string head = In(e, "; Настройки\n; 2\n; 3\n=== Связь ===\n");
    cases.push_back(
        {kv::pc::EncodingName(e),
         head + In(e, "Узел=1\n"),
         head + In(e, "Узел=2\n"),
         e,
         e == Encoding::kUtf8 ? std::nullopt : std::optional<Encoding>(e),
         {},
         std::string("1 line changed, in section Связь; ") +
             kv::pc::EncodingName(e) + " and LF kept; nothing else changes"});
  }
  const std::string mark(kv::pc::kUtf8Mark);
  const std::string koi = In(Encoding::kKoi8r, "Узел=1\n");
  // The text is the same on both sides, but its bytes differ, so the line counts as changed.
  cases.push_back({"put in another encoding",
                   koi,
                   In(Encoding::kUtf8, "Узел=1\n"),
                   Encoding::kUtf8,
                   Encoding::kKoi8r,
                   {},
                   "1 line changed; UTF-8 in place of KOI8-R; LF kept; "
                   "nothing else changes"});
  // UTF-8 is passed as the encoding, yet both sides hold only ASCII bytes, and the summary names
  // ASCII.
  cases.push_back({"ASCII stays ASCII",
                   "a=1\n",
                   "a=2\n",
                   Encoding::kUtf8,
                   std::nullopt,
                   {},
                   "1 line changed; ASCII and LF kept; nothing else changes"});
  cases.push_back({"ASCII no longer",
                   "a=1\n",
                   In(Encoding::kUtf8, "a=Ж\n"),
                   Encoding::kUtf8,
                   std::nullopt,
                   {},
                   "1 line changed; now in UTF-8 (the file was ASCII); LF "
                   "kept; nothing else changes"});
  cases.push_back({"a byte-order mark kept",
                   mark + In(Encoding::kUtf8, "ж=1\n"),
                   mark + In(Encoding::kUtf8, "ж=2\n"),
                   Encoding::kUtf8,
                   std::nullopt,
                   {},
                   "1 line changed; UTF-8, LF and byte-order mark kept; "
                   "nothing else changes"});
  // The lines after the mark are equal, so no line may be reported as changed along with it.
  cases.push_back({"a byte-order mark removed",
                   mark + In(Encoding::kUtf8, "ж=1\n"),
                   In(Encoding::kUtf8, "ж=1\n"),
                   Encoding::kUtf8,
                   std::nullopt,
                   {},
                   "byte-order mark removed; UTF-8 and LF kept; nothing else "
                   "changes"});
  cases.push_back({"a tail kept",
                   "a\r\nb\r\n\x1A\x1A",
                   "a\r\nc\r\n\x1A\x1A",
                   Encoding::kCp866,
                   Encoding::kCp866,
                   {},
                   "1 line changed; CP866, CR LF and the 2 bytes from the "
                   "Ctrl+Z on kept; nothing else changes"});
  // The text now ends at the Ctrl+Z, so b loses its CR LF and c no longer counts as a line. The 6
  // bytes are the Ctrl+Z, CR, LF, c, CR and LF.
  cases.push_back({"a Ctrl+Z typed into a line",
                   "a\r\nb\r\nc\r\n",
                   "a\r\nb\x1A\r\nc\r\n",
                   Encoding::kCp866,
                   Encoding::kCp866,
                   {},
                   "1 line removed, 1 line end changed from CR LF to no "
                   "end; a Ctrl+Z now ends the text (6 bytes from it "
                   "on); CP866 kept; nothing else changes"});
  ExpectSummaries(cases);
}

TEST(ChangesSummary, AgainstTheFileAsItIsNow) {
  kvtest::TempFolder dir;
  // Nothing has been put at this path yet, so the first comparison finds no file. The Put further
  // down must stay after it.
  const std::string path = dir.Path("mail.cfg");
  // Gone: a new file of the lines.
  kv::SaveChanges c =
      kv::CompareWithFile("a\n", path, Encoding::kCp866, std::nullopt);
  EXPECT_FALSE(c.onDisk);
  EXPECT_EQ(c.added, 1);
  // There: its bytes as they are.
  kvtest::Put(path, "a\nb\n");
  c = kv::CompareWithFile("a\n", path, Encoding::kCp866, std::nullopt);
  EXPECT_TRUE(c.onDisk);
  EXPECT_EQ(c.removed, 1);
  EXPECT_EQ(c.Disk(), "a\nb\n");
  // Not a file to read: the reason, no changes guessed.
  c = kv::CompareWithFile("a\n", dir.Dir(), Encoding::kCp866, std::nullopt);
  // The folder itself is given as the path: something is there, so it must not be taken for a new
  // file.
  EXPECT_TRUE(c.onDisk);
  EXPECT_FALSE(c.unreadable.empty());
  EXPECT_TRUE(c.runs.empty());
  // Searching back from position 0 can match only at the very start, so this tests the beginning
  // of the summary and leaves the reason in the brackets open.
  EXPECT_EQ(kv::ChangesSummary(c, {}).rfind("the file cannot be read (", 0),
            0u);
}

}  // namespace
