// What a save would change: the bytes it writes against the file's bytes
// on disk, each cut into lines by the loader's rules, compared line by line,
// and the facts of the summary told from the two. Nothing here draws: the
// editor shows them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "platform/encoding.h"

namespace kv {

// A run where the two texts differ: old lines oldAt.. (oldCount of them,
// 0-based) gave way to new lines newAt.. (newCount). A run of lines whose
// contents are the same and whose ends differ has endsOnly set; a block
// removed in one place and put back as it was in another is two runs with
// moved set.
struct ChangeRun {
  int oldAt = 0, oldCount = 0, newAt = 0, newCount = 0;
  bool endsOnly = false;
  bool moved = false;
  // The section (index into SaveChanges::headers) of the run's first line,
  // -1 before the first header.
  int section = -1;
  bool operator==(const ChangeRun&) const = default;
};

// The work DiffLines may do on the middle of a change (one step a diagonal
// visited or a line compared, some 5 ns): the shortest diff of D changes
// over N lines costs up to N times D steps. 16 million give the shortest
// diff of a file of a few thousand lines whatever changed (every other
// line of 2 000 takes 8 million), and keep the worst case, every other
// line of a large file changed, within a tenth of a second more than
// reading its lines.
constexpr long kDiffBudget = 16L << 20;

// The runs, in order, where the lines of a and b differ by content: the
// common start and end first, then a minimal diff (Myers, in linear
// space) of the rest. Past `budget` steps what is left is paired in order
// (line k with line k, the rest added or removed) and paired is set: a
// correct diff still, only not the shortest.
std::vector<ChangeRun> DiffLines(const std::vector<std::string_view>& a,
                                 const std::vector<std::string_view>& b,
                                 bool& paired, long budget = kDiffBudget);

// A line of a text as cut: its content and its end.
struct CutLine {
  std::string_view content;
  LineEnd end = LineEnd::kNone;
};

// A header of the new text (its line, 0-based, from the fourth on) and its
// name in the document's bytes.
struct ChangedHeader {
  int line = 0;
  std::string_view name;
};

// The save compared with the disk. It holds both byte strings where a
// move leaves them (the views point into them), and is moved, never copied.
struct SaveChanges {
  SaveChanges() = default;
  SaveChanges(const SaveChanges&) = delete;
  SaveChanges& operator=(const SaveChanges&) = delete;
  SaveChanges(SaveChanges&&) = default;
  SaveChanges& operator=(SaveChanges&&) = default;

  // What the save writes, and the file's bytes (empty when none).
  const std::string& Written() const { return *written_; }
  const std::string& Disk() const { return *disk_; }
  std::unique_ptr<const std::string> written_, disk_;

  // A file is there and was read; when it could not be, why (the system's
  // words) in unreadable.
  bool onDisk = false;
  std::string unreadable;
  // The document's encoding (the new text's), and the file's: the one it
  // is read as (the option's), else the one its bytes are recognised as.
  pc::Encoding encoding = pc::Encoding::kCp866;
  pc::Encoding fileEncoding = pc::Encoding::kCp866;
  // The file's bytes tell no encoding: ASCII only, read as the document is.
  bool fileAscii = false;
  // The lines of each side, their leads (a byte-order mark) and tails (from
  // a Ctrl+Z on).
  std::vector<CutLine> oldLines, newLines;
  std::string_view oldLead, newLead, oldTail, newTail;
  std::vector<ChangeRun> runs;
  bool paired = false;  // past the diff's budget (DiffLines)
  // Lines changed (a removed line paired with an added one), added,
  // removed and moved.
  int changed = 0, added = 0, removed = 0, moved = 0;
  // Line ends that changed: a line kept or changed whose end is another.
  struct EndChange {
    LineEnd from = LineEnd::kNone, to = LineEnd::kNone;
    int count = 0;
  };
  std::vector<EndChange> endChanges;
  // The end most of the file's lines have (CR LF on a tie, as the loader
  // counts), whether every line with an end has it, and the added lines
  // that end otherwise.
  LineEnd usualEnd = LineEnd::kCrLf;
  bool mixedEnds = false;
  std::vector<EndChange> addedEnds;  // from is kNone
  // The headers of the new text; the sections the runs touch (indexes
  // into headers, -1 the lines before the first), in order.
  std::vector<ChangedHeader> headers;
  std::vector<int> sections;

  bool Same() const { return onDisk && Written() == Disk(); }
};

// Compares what a save writes (written, in encoding) with the file's bytes
// (none when no file is there); readAs is the encoding the file is read
// in when one is chosen.
SaveChanges CompareSave(std::string written, std::optional<std::string> disk,
                        pc::Encoding encoding,
                        std::optional<pc::Encoding> readAs);
// The same, reading the file at path now; a file that is there but cannot
// be read is told in unreadable.
SaveChanges CompareWithFile(std::string written, const std::string& path,
                            pc::Encoding encoding,
                            std::optional<pc::Encoding> readAs);

// What the summary says beside the two texts: the file changed on disk
// since it was read (or is gone, or a file of its name was made since the
// document was opened as a new one), and the emergency copy the text came
// from, which the save removes.
struct SaveSituation {
  bool changedSinceRead = false;
  bool goneSinceRead = false;
  bool madeSinceOpened = false;
  std::string copyName;  // code page 866 text; empty when none
};

// The summary's words (code page 866 text), for example "3 lines changed,
// 1 added, in sections System and Links; KOI8-R and CR LF kept; nothing
// else changes".
std::string ChangesSummary(const SaveChanges& c, const SaveSituation& s);
// A heading of the list: the section of header h (its line 1-based), or
// the lines before the first header when h is -1.
std::string SectionHeading(const SaveChanges& c, int h);
// A line end as the list shows it beside a line: "CR LF", "LF", "CR",
// "no end".
std::string EndName(LineEnd end);

}  // namespace kv
