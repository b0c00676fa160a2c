// What a save would change, told from the two byte strings: each cut by the
// loader's rules in its own encoding, the lines compared, and the facts of
// the summary counted.
#include <algorithm>
#include <climits>
#include <unordered_map>

#include "document/changes.h"
#include "platform/files/file.h"
#include "platform/process/errors.h"

namespace kv {

namespace {

// The offsets in cut count from the start of data, so cut must come from the same bytes. The
// contents are views into data, which has to outlive the result.
std::vector<CutLine> LinesOf(std::string_view data, const FileCut& cut) {
  std::vector<CutLine> lines;
  lines.reserve(cut.lines.size());
  for (const LineRef& r : cut.lines)
    lines.push_back({data.substr(r.at, r.size), r.end});
  return lines;
}

// The diff is given contents without their ends, so a line whose end alone differs counts as the
// same there; WithEndRuns finds those afterwards.
std::vector<std::string_view> Contents(const std::vector<CutLine>& lines) {
  std::vector<std::string_view> out;
  out.reserve(lines.size());
  for (const CutLine& l : lines) out.push_back(l.content);
  return out;
}

// The lines the content diff calls the same but whose ends differ become
// runs of their own, in order among the others.
std::vector<ChangeRun> WithEndRuns(const std::vector<ChangeRun>& runs,
                                   const SaveChanges& c) {
  std::vector<ChangeRun> out;
  // i and j are the next old and new line not yet dealt with. Between two content runs the lines
  // pair one to one, so both advance together.
  int i = 0, j = 0;
  auto same = [&](int upToOld) {
    ChangeRun r;
    r.endsOnly = true;
    for (; i < upToOld; ++i, ++j) {
      if (c.oldLines[i].end != c.newLines[j].end) {
        // The run starts at the first differing pair. Old ends LF, LF, CR LF against three CR LF
        // give one run at 0 with two lines on each side; the third pair closes it.
        if (r.oldCount == 0) r.oldAt = i, r.newAt = j;
        ++r.oldCount, ++r.newCount;
        continue;
      }
      if (r.oldCount) out.push_back(r), r.oldCount = r.newCount = 0;
    }
    if (r.oldCount) out.push_back(r);
  };
  for (const ChangeRun& run : runs) {
    same(run.oldAt);
    out.push_back(run);
    // A content run is stepped over whole; end changes inside it are counted by CountLines.
    i = run.oldAt + run.oldCount;
    j = run.newAt + run.newCount;
  }
  // The lines after the last run, or the whole text when the diff found none.
  same(static_cast<int>(c.oldLines.size()));
  return out;
}

// Both runs must have the same line count: only removed.oldCount bounds the loop, and MarkMoves
// checks that first.
bool SameLines(const SaveChanges& c, const ChangeRun& removed,
               const ChangeRun& put) {
  for (int k = 0; k < removed.oldCount; ++k) {
    const CutLine& o = c.oldLines[removed.oldAt + k];
    const CutLine& n = c.newLines[put.newAt + k];
    if (o.content != n.content || o.end != n.end) return false;
  }
  return true;
}

// A run that only removes lines and one that only adds the same lines (and
// ends) elsewhere are a block moved; each removal pairs with one addition.
void MarkMoves(SaveChanges& c) {
  // Removal runs by the content of their first line, so an added run is compared in full only with
  // those that begin alike. The values are indexes into c.runs.
  std::unordered_multimap<std::string_view, size_t> removals;
  for (size_t k = 0; k < c.runs.size(); ++k) {
    const ChangeRun& r = c.runs[k];
    if (!r.endsOnly && r.newCount == 0)
      removals.emplace(c.oldLines[r.oldAt].content, k);
  }
  for (ChangeRun& put : c.runs) {
    if (put.endsOnly || put.oldCount != 0) continue;
    auto range = removals.equal_range(c.newLines[put.newAt].content);
    for (auto it = range.first; it != range.second; ++it) {
      ChangeRun& removed = c.runs[it->second];
      if (removed.oldCount != put.newCount || !SameLines(c, removed, put))
        continue;
      removed.moved = put.moved = true;
      // Erasing keeps a second equal addition from claiming this removal. It also invalidates the
      // iterator, so the loop must stop here.
      removals.erase(it);
      break;
    }
  }
}

void CountEnd(std::vector<SaveChanges::EndChange>& list, LineEnd from,
              LineEnd to) {
  for (SaveChanges::EndChange& e : list)
    if (e.from == from && e.to == to) {
      ++e.count;
      return;
    }
  list.push_back({from, to, 1});
}

// Needs the moved marks already set, or a moved block would count as both added and removed.
void CountLines(SaveChanges& c) {
  size_t ends[4] = {0, 0, 0, 0};
  for (const CutLine& l : c.oldLines) ++ends[static_cast<int>(l.end)];
  const size_t crlf = ends[static_cast<int>(LineEnd::kCrLf)];
  const size_t lf = ends[static_cast<int>(LineEnd::kLf)];
  const size_t cr = ends[static_cast<int>(LineEnd::kCr)];
  // The loader's rule for ties: CR LF first, then LF. A file without ends gives CR LF.
  c.usualEnd = crlf >= lf && crlf >= cr ? LineEnd::kCrLf
               : lf >= cr               ? LineEnd::kLf
                                        : LineEnd::kCr;
  c.mixedEnds = (crlf > 0) + (lf > 0) + (cr > 0) > 1;
  for (const ChangeRun& r : c.runs) {
    if (r.moved) {
      // The adding half of a move has an oldCount of 0, so a moved block of 5 lines counts as 5,
      // not 10.
      c.moved += r.oldCount;
      continue;
    }
    // Old and new lines of a run pair by position: 3 old against 5 new are 3 changed and 2 added.
    const int pairs = std::min(r.oldCount, r.newCount);
    if (!r.endsOnly) {
      c.changed += pairs;
      c.added += r.newCount - pairs;
      c.removed += r.oldCount - pairs;
    }
    for (int k = 0; k < pairs; ++k) {
      const LineEnd from = c.oldLines[r.oldAt + k].end;
      const LineEnd to = c.newLines[r.newAt + k].end;
      if (from != to) CountEnd(c.endChanges, from, to);
    }
    for (int k = pairs; k < r.newCount; ++k) {
      const LineEnd end = c.newLines[r.newAt + k].end;
      // Without a file on disk there is no usual end to depart from. A last line without an end is
      // no departure either.
      if (c.onDisk && end != c.usualEnd && end != LineEnd::kNone)
        CountEnd(c.addedEnds, LineEnd::kNone, end);
    }
  }
}

// The section a new line (0-based; -1 before the text) lies in: the
// header at or above it.
int SectionAt(const SaveChanges& c, int line) {
  auto it = std::upper_bound(
      c.headers.begin(), c.headers.end(), line,
      [](int v, const ChangedHeader& h) { return v < h.line; });
  return static_cast<int>(it - c.headers.begin()) - 1;
}

void FindSections(SaveChanges& c) {
  // Headers count from the fourth line on, as in the loader. All must be collected before
  // SectionAt is asked below.
  for (int i = 3; i < static_cast<int>(c.newLines.size()); ++i) {
    std::string_view name;
    if (HeaderName(c.newLines[i].content, name)) c.headers.push_back({i, name});
  }
  // Slot 0 stands for the text before the first header, so section h is kept at h + 1.
  std::vector<bool> touched(c.headers.size() + 1, false);
  for (ChangeRun& r : c.runs) {
    // Removed lines lie where the line before them now is.
    const int first = r.newCount ? r.newAt : r.newAt - 1;
    const int last = r.newCount ? r.newAt + r.newCount - 1 : first;
    r.section = SectionAt(c, first);
    // A run may reach over several headers: each section it touches is marked, while r.section
    // keeps only the first.
    for (int h = r.section; h <= SectionAt(c, last); ++h) touched[h + 1] = true;
  }
  for (size_t k = 0; k < touched.size(); ++k)
    if (touched[k]) c.sections.push_back(static_cast<int>(k) - 1);
}

}  // namespace

SaveChanges CompareSave(std::string written, std::optional<std::string> disk,
                        pc::Encoding encoding,
                        std::optional<pc::Encoding> readAs) {
  SaveChanges c;
  // The lines, tails and header names are views into these strings. Held by pointer, the bytes
  // stay in place when the result is moved, which a short string held directly would not ensure.
  c.written_ = std::make_unique<const std::string>(std::move(written));
  c.onDisk = disk.has_value();
  c.disk_ = std::make_unique<const std::string>(disk ? std::move(*disk)
                                                     : std::string());
  const std::string_view d(c.Disk()), w(c.Written());
  c.encoding = encoding;
  c.fileEncoding = readAs ? *readAs : pc::RecognizeEncoding(d);
  c.fileAscii = c.onDisk && !readAs && pc::IsAscii(d);
  // Each side is cut in its own encoding, since the size of the leading mark depends on it.
  const FileCut oldCut = CutFile(d, c.fileEncoding);
  const FileCut newCut = CutFile(w, encoding);
  c.oldLines = LinesOf(d, oldCut);
  c.newLines = LinesOf(w, newCut);
  c.oldLead = d.substr(0, oldCut.lead);
  c.newLead = w.substr(0, newCut.lead);
  c.oldTail = d.substr(oldCut.tailAt);
  c.newTail = w.substr(newCut.tailAt);
  // The order matters: the runs need both line lists, the move marks need the runs, and the counts
  // need the marks.
  c.runs = WithEndRuns(
      DiffLines(Contents(c.oldLines), Contents(c.newLines), c.paired), c);
  MarkMoves(c);
  CountLines(c);
  FindSections(c);
  return c;
}

SaveChanges CompareWithFile(std::string written, const std::string& path,
                            pc::Encoding encoding,
                            std::optional<pc::Encoding> readAs) {
  // With nothing at the path, the text is compared with an empty old side, and onDisk stays false.
  if (pc::WhatIsAt(path) != pc::AtPath::kSomething)
    return CompareSave(std::move(written), std::nullopt, encoding, readAs);
  std::string disk;
  std::string unreadable;
  try {
    pc::ForgetFailureReason();
    pc::OpenInput(path, LONG_MAX);
    disk = pc::TakeInputBytes();
    pc::CloseChannel();
  } catch (...) {
    const int number = FailureNumber();  // anything else passes
    pc::AbandonChannel();
    unreadable = pc::LastFailureReason();
    // A non-empty text is what tells a failed read from a good one below, so a failure without a
    // reason gets its number, such as "error 70".
    if (unreadable.empty()) unreadable = "error " + std::to_string(number);
  }
  if (unreadable.empty())
    return CompareSave(std::move(written), std::move(disk), encoding, readAs);
  // Compared as if no file existed, to fill in the written side: its lines, headers and encoding.
  SaveChanges c =
      CompareSave(std::move(written), std::nullopt, encoding, readAs);
  c.onDisk = true;
  c.unreadable = unreadable;
  // That comparison took the whole text as added. What the file really holds is unknown, so the
  // runs, touched sections and counts are dropped.
  c.runs.clear();
  c.sections.clear();
  c.changed = c.added = c.removed = c.moved = 0;
  return c;
}

}  // namespace kv
