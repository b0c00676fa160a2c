// The words of the changes a save would make: the summary over the list,
// its section headings and the names of line ends, all in this one place.
#include <string>
#include <vector>

#include "document/changes.h"
#include "platform/text.h"

namespace kv {

namespace {

// The number picks the word and stays in front of it; anything but 1 takes the plural, so 0 gives
// "0 bytes".
std::string Count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "A", "A and B", "A, B and C".
std::string Listed(const std::vector<std::string>& items) {
  // Empty items are not skipped here as they are in Joined, so callers filter them out first.
  std::string out;
  for (size_t k = 0; k < items.size(); ++k) {
    if (k > 0) out += k + 1 == items.size() ? " and " : ", ";
    out += items[k];
  }
  return out;
}

// Skips empty strings, which lets callers add a part unconditionally and have it vanish, with no
// doubled separator, when there is nothing to say.
std::string Joined(const std::vector<std::string>& items, const char* by) {
  std::string out;
  for (const std::string& s : items) {
    if (s.empty()) continue;
    if (!out.empty()) out += by;
    out += s;
  }
  return out;
}

// h must be a real index into headers: callers handle -1 first. The name is still in the
// document's bytes, so it is decoded by the document's encoding before it becomes code page 866
// text.
std::string HeaderText(const SaveChanges& c, int h) {
  return pc::Cp866Text(pc::DecodeChars(c.encoding, c.headers[h].name));
}

// "3 lines changed, 1 added, 2 removed".
std::string LineCounts(const SaveChanges& c) {
  std::vector<std::string> parts;
  const struct {
    int n;
    const char* what;
  } counts[] = {{c.changed, "changed"},
                {c.added, "added"},
                {c.removed, "removed"},
                {c.moved, "moved"}};
  for (const auto& k : counts) {
    if (k.n == 0) continue;
    // Only the first count that is not zero carries the noun: 0 changed, 1 added and 2 removed
    // give "1 line added, 2 removed".
    parts.push_back(parts.empty() ? Count(k.n, "line ", "lines ") + k.what
                                  : std::to_string(k.n) + " " + k.what);
  }
  return Joined(parts, ", ");
}

// "2 line ends changed from CR LF to LF, 1 from LF to CR LF"; "1 added
// line ends in LF".
std::string EndCounts(const SaveChanges& c) {
  std::vector<std::string> parts;
  for (const SaveChanges::EndChange& e : c.endChanges)
    parts.push_back((parts.empty()
                         ? Count(e.count, "line end", "line ends") + " changed"
                         : std::to_string(e.count)) +
                    " from " + EndName(e.from) + " to " + EndName(e.to));
  // The verb has to agree as well as the noun, so both go through Count: 1 gives "1 added line
  // ends in LF", 3 gives "3 added lines end in LF".
  for (const SaveChanges::EndChange& e : c.addedEnds)
    parts.push_back(Count(e.count, "added line ends", "added lines end") +
                    " in " + EndName(e.to));
  return Joined(parts, ", ");
}

// "in sections System and Links", "before the first section and in
// section Links"; more than three names are counted.
std::string Sections(const SaveChanges& c) {
  // Without headers there are no places to tell apart, and the caller's Joined drops the empty
  // result.
  if (c.headers.empty()) return "";
  bool top = false;
  std::vector<std::string> names;
  for (int h : c.sections) {
    if (h < 0) {
      top = true;
      continue;
    }
    const std::string name = HeaderText(c, h);
    // Headers are matched by name, so two touched sections with the same name are listed once and
    // count once towards the limit of three.
    bool known = false;
    for (const std::string& n : names) known = known || n == name;
    if (!known) names.push_back(name);
  }
  std::vector<std::string> places;
  if (top) places.push_back("before the first section");
  if (names.size() > 3)
    places.push_back("in " + std::to_string(names.size()) + " sections");
  else if (!names.empty())
    places.push_back((names.size() == 1 ? "in section " : "in sections ") +
                     Listed(names));
  // At most two places come here, so "before the first section" and the named ones are joined by
  // "and".
  return Listed(places);
}

std::string TailBytes(size_t n) {
  return Count(static_cast<int>(n), "byte", "bytes");
}

// The lines' ends as the file has them, for "... kept": unless one of
// them changed (a last line given an end changes none).
std::string EndsKept(const SaveChanges& c) {
  // A change from kNone is passed over: it gives an end to a line that had none, and the other
  // lines' ends still stand.
  for (const SaveChanges::EndChange& e : c.endChanges)
    if (e.from != LineEnd::kNone) return "";
  bool any = false;
  // A file whose lines have no ends at all has none to keep, and usualEnd would name one it does
  // not hold.
  for (const CutLine& l : c.oldLines) any = any || l.end != LineEnd::kNone;
  if (!any) return "";
  return c.mixedEnds ? "line ends" : EndName(c.usualEnd);
}

// "a new file of 3 lines, CP866 with LF ends".
std::string NewFile(const SaveChanges& c) {
  const int n = static_cast<int>(c.newLines.size());
  std::string s = n == 0 ? std::string("a new, empty file")
                         : "a new file of " + Count(n, "line", "lines");
  s += std::string(", ") + pc::EncodingName(c.encoding);
  // Indexed by the value of LineEnd, so each of its values must stay within 0 to 3.
  int ends[4] = {0, 0, 0, 0};
  for (const CutLine& l : c.newLines) ++ends[static_cast<int>(l.end)];
  std::vector<std::string> kinds;
  // kNone is left out, so a last line without an end does not turn an LF file into one with mixed
  // ends.
  for (LineEnd e : {LineEnd::kCrLf, LineEnd::kLf, LineEnd::kCr})
    if (ends[static_cast<int>(e)]) kinds.push_back(EndName(e));
  if (kinds.size() == 1) s += " with " + kinds[0] + " ends";
  if (kinds.size() > 1) s += " with mixed line ends";
  if (!c.newLead.empty()) s += " and a byte-order mark";
  if (!c.newTail.empty())
    s += ", the text ending at a Ctrl+Z (" + TailBytes(c.newTail.size()) +
         " from it on)";
  return s;
}

}  // namespace

std::string EndName(LineEnd end) {
  switch (end) {
    case LineEnd::kCrLf:
      return "CR LF";
    case LineEnd::kLf:
      return "LF";
    case LineEnd::kCr:
      return "CR";
    case LineEnd::kNone:
      break;
  }
  return "no end";
}

std::string SectionHeading(const SaveChanges& c, int h) {
  // In a text without headers all lines stand before the first one, and the heading is left empty.
  if (h < 0)
    return c.headers.empty() ? std::string() : "Before the first section";
  return "Section " + HeaderText(c, h) + ", line " +
         std::to_string(c.headers[h].line + 1);
}

std::string ChangesSummary(const SaveChanges& c, const SaveSituation& s) {
  std::vector<std::string> groups;
  // Built once, as each outcome below except the unreadable file ends with it; it stays empty when
  // there is no copy, and Joined then skips it.
  const std::string copy =
      s.copyName.empty() ? std::string()
                         : "the emergency copy " + s.copyName + " is removed";
  // Tested before onDisk and Same, since without the file's bytes neither a new file nor a
  // comparison can be told.
  if (!c.unreadable.empty())
    return "the file cannot be read (" + c.unreadable +
           "): what it holds is not known";
  if (!c.onDisk) {
    if (s.goneSinceRead) groups.push_back("the file is gone since it was read");
    groups.push_back(NewFile(c));
    groups.push_back(copy);
    return Joined(groups, "; ");
  }
  if (s.changedSinceRead)
    groups.push_back(
        "the file changed on disk since it was read, compared as it is now");
  if (s.madeSinceOpened)
    groups.push_back("a file of this name was made since, compared with it");
  // The notes on the file's situation are already in groups, so they precede this answer too.
  if (c.Same()) {
    groups.push_back("the file already holds these bytes: nothing changes");
    groups.push_back(copy);
    return Joined(groups, "; ");
  }

  std::vector<std::string> lines = {LineCounts(c), EndCounts(c)};
  const std::string where = Sections(c);
  // Places are named only when some line or end count precedes them: a save that changes just the
  // byte-order mark gets no section.
  if (!Joined(lines, "").empty()) lines.push_back(where);
  groups.push_back(Joined(lines, ", "));

  std::vector<std::string> changes, kept;
  // ASCII bytes fit the document's encoding as they are, so the encoding counts as a change only
  // once the written text goes beyond ASCII.
  if (c.fileAscii) {
    if (pc::IsAscii(c.Written()))
      kept.push_back("ASCII");
    else
      changes.push_back(std::string("now in ") + pc::EncodingName(c.encoding) +
                        " (the file was ASCII)");
  } else if (c.fileEncoding == c.encoding) {
    kept.push_back(pc::EncodingName(c.encoding));
  } else {
    changes.push_back(std::string(pc::EncodingName(c.encoding)) +
                      " in place of " + pc::EncodingName(c.fileEncoding));
  }
  kept.push_back(EndsKept(c));
  if (c.oldLead == c.newLead) {
    if (!c.oldLead.empty()) kept.push_back("byte-order mark");
  } else {
    changes.push_back(c.newLead.empty() ? "byte-order mark removed"
                                        : "byte-order mark added");
  }
  // Tails are compared by content, not length, so the last case can give equal numbers, such as
  // "(3, were 3)".
  if (c.oldTail == c.newTail) {
    if (!c.oldTail.empty())
      kept.push_back("the " + TailBytes(c.oldTail.size()) +
                     " from the Ctrl+Z on");
  } else if (c.oldTail.empty()) {
    changes.push_back("a Ctrl+Z now ends the text (" +
                      TailBytes(c.newTail.size()) + " from it on)");
  } else if (c.newTail.empty()) {
    changes.push_back("the " + TailBytes(c.oldTail.size()) +
                      " from the Ctrl+Z on removed");
  } else {
    changes.push_back("the bytes from the Ctrl+Z on changed (" +
                      std::to_string(c.newTail.size()) + ", were " +
                      std::to_string(c.oldTail.size()) + ")");
  }
  groups.push_back(Joined(changes, ", "));
  // EndsKept may have added an empty string, which Listed would show as a gap between separators.
  std::vector<std::string> keptItems;
  for (const std::string& k : kept)
    if (!k.empty()) keptItems.push_back(k);
  if (!keptItems.empty()) groups.push_back(Listed(keptItems) + " kept");
  groups.push_back(copy);
  if (c.paired)
    groups.push_back(
        "a change too large for the shortest diff: past its "
        "bound, lines are compared in order");
  // This holds only while the groups above have words for every kind of difference; a new kind
  // needs its own words before this line.
  groups.push_back("nothing else changes");
  return Joined(groups, "; ");
}

}  // namespace kv
