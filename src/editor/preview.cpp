// " Changes ": what a save would change against the file as it is on disk
// now, listed in the changes window: each run of changed lines with two
// lines of context, grouped under the section it lies in.
#include <algorithm>
#include <climits>
#include <optional>

#include "document/changes.h"
#include "editor/edit_state.h"
#include "editor/editor.h"
#include "platform/console/console.h"
#include "platform/files/file.h"
#include "platform/process/errors.h"
#include "platform/text/text.h"
#include "screen/keys.h"
#include "widgets/widgets.h"

namespace kv::edit {

namespace {

constexpr int kContext = 2;
using Kind = ChangeRow::Kind;

// Rows of one kind: count of them from old line oldAt and new line newAt
// (0-based), of run `run` for the old and new ones; a heading of section
// `section`.
struct Stretch {
  Kind kind = Kind::kContext;
  int oldAt = 0, newAt = 0, count = 1;
  int run = -1;
  int section = -1;
};

// The list's rows, made when shown: only the stretches are kept.
class ChangeList {
 public:
  explicit ChangeList(const SaveChanges& c) : c_(c) {
    const std::vector<ChangeRun>& runs = c.runs;
    const int oldLines = static_cast<int>(c.oldLines.size());
    int shownTo = 0;  // old lines before this one are listed or passed
    int section = INT_MIN;
    for (size_t b = 0; b < runs.size();) {
      // A block: runs of one section whose context would meet.
      size_t e = b + 1;
      while (e < runs.size() && runs[e].section == runs[b].section &&
             runs[e].oldAt - (runs[e - 1].oldAt + runs[e - 1].oldCount) <=
                 2 * kContext)
        ++e;
      const ChangeRun& first = runs[b];
      const int from = std::max(shownTo, first.oldAt - kContext);
      if (first.section != section) {
        section = first.section;
        if (!SectionHeading(c, section).empty()) {
          Stretch h;
          h.kind = Kind::kHeading;
          h.section = section;
          Add(h);
        } else if (total_ > 0 && from > shownTo) {
          AddGap();
        }
      } else if (from > shownTo) {
        AddGap();
      }
      AddSame(from, first.newAt - (first.oldAt - from), first.oldAt - from);
      for (size_t k = b; k < e; ++k) {
        const ChangeRun& r = runs[k];
        if (k > b) {
          const ChangeRun& p = runs[k - 1];
          AddSame(p.oldAt + p.oldCount, p.newAt + p.newCount,
                  r.oldAt - (p.oldAt + p.oldCount));
        }
        AddLines(Kind::kOld, r, static_cast<int>(k));
        AddLines(Kind::kNew, r, static_cast<int>(k));
      }
      const ChangeRun& last = runs[e - 1];
      const int end = last.oldAt + last.oldCount;
      const int next = e < runs.size() ? runs[e].oldAt : oldLines;
      const int after = std::min(kContext, next - end);
      AddSame(end, last.newAt + last.newCount, after);
      shownTo = end + after;
      b = e;
    }
    if (total_ > 0 && shownTo < oldLines) AddGap();
  }

  int Count() const { return total_; }

  int NumberWidth() const {
    const size_t most = std::max(c_.oldLines.size(), c_.newLines.size());
    return std::max(3, static_cast<int>(std::to_string(most).size()));
  }

  ChangeRow Row(int i) const {
    const size_t at = static_cast<size_t>(
        std::upper_bound(starts_.begin(), starts_.end(), i) - starts_.begin() -
        1);
    const Stretch& s = stretches_[at];
    const int k = i - starts_[at];
    ChangeRow row;
    row.kind = s.kind;
    switch (s.kind) {
      case Kind::kHeading:
        row.note = SectionHeading(c_, s.section);
        break;
      case Kind::kGap:
        break;
      case Kind::kContext:
        row.oldNumber = s.oldAt + k + 1;
        row.newNumber = s.newAt + k + 1;
        row.chars =
            pc::DecodeChars(c_.encoding, c_.newLines[s.newAt + k].content);
        break;
      case Kind::kOld:
        row.oldNumber = s.oldAt + k + 1;
        row.chars =
            pc::DecodeChars(c_.fileEncoding, c_.oldLines[s.oldAt + k].content);
        row.note =
            EndNote(c_.runs[s.run], s.oldAt + k - c_.runs[s.run].oldAt, true);
        break;
      case Kind::kNew:
        row.newNumber = s.newAt + k + 1;
        row.chars =
            pc::DecodeChars(c_.encoding, c_.newLines[s.newAt + k].content);
        row.note =
            EndNote(c_.runs[s.run], s.newAt + k - c_.runs[s.run].newAt, false);
        break;
    }
    return row;
  }

 private:
  void Add(const Stretch& s) {
    if (s.count <= 0) return;
    starts_.push_back(total_);
    stretches_.push_back(s);
    total_ += s.count;
  }
  void AddGap() {
    Stretch g;
    g.kind = Kind::kGap;
    Add(g);
  }
  void AddSame(int oldAt, int newAt, int count) {
    Stretch s;
    s.oldAt = oldAt;
    s.newAt = newAt;
    s.count = count;
    Add(s);
  }
  void AddLines(Kind kind, const ChangeRun& r, int run) {
    Stretch s;
    s.kind = kind;
    s.oldAt = r.oldAt;
    s.newAt = r.newAt;
    s.count = kind == Kind::kOld ? r.oldCount : r.newCount;
    s.run = run;
    Add(s);
  }

  // The end beside line k of a run's old or new lines, where it is one of
  // the changes: the two ends of a pair differ, or an added line ends
  // unlike the file's lines.
  std::string EndNote(const ChangeRun& r, int k, bool old) const {
    const int pairs = std::min(r.oldCount, r.newCount);
    const LineEnd mine =
        old ? c_.oldLines[r.oldAt + k].end : c_.newLines[r.newAt + k].end;
    if (k < pairs) {
      const LineEnd other =
          old ? c_.newLines[r.newAt + k].end : c_.oldLines[r.oldAt + k].end;
      return mine != other ? EndName(mine) : "";
    }
    if (!old && c_.onDisk && !r.moved && mine != c_.usualEnd &&
        mine != LineEnd::kNone)
      return EndName(mine);
    return "";
  }

  const SaveChanges& c_;
  std::vector<Stretch> stretches_;
  std::vector<int> starts_;
  int total_ = 0;
};

// The encoding the file on disk is compared in: the one this run read it
// in, unless another program changed it since or the text came from an
// emergency copy; then the chosen one, or what its bytes tell.
std::optional<pc::Encoding> FileEncoding(const EditState& st,
                                         const pc::FileStamp& now) {
  if (st.copy.path.empty() && st.readStamp.size >= 0 && now == st.readStamp)
    return st.lines.ReadIn();
  return st.lines.ReadAs();
}

}  // namespace

void ShowChanges(const EditState& st) {
  const pc::FileStamp now = pc::StampNow(st.path);
  SaveSituation s;
  s.changedSinceRead =
      st.readStamp.size >= 0 && now.size >= 0 && now != st.readStamp;
  s.goneSinceRead = st.readStamp.size >= 0 && now.size < 0;
  // A document opened as a new file: one of its name was made since. (A
  // copy taken back in its place was read without the file.)
  s.madeSinceOpened =
      st.readStamp.size < 0 && st.copy.path.empty() && now.size >= 0;
  if (!st.copy.path.empty())
    s.copyName = pc::NameShown(FileNameVC(st.copy.path));
  const std::string title =
      " Changes: " + pc::NameShown(FileNameVC(st.path)) + " ";
  std::optional<SaveChanges> c;
  std::optional<ChangeList> list;
  try {
    c = CompareWithFile(DocumentBytes(st.lines), st.path, st.lines.Encoding(),
                        FileEncoding(st, now));
    list.emplace(*c);
  } catch (...) {
    // Both texts and their lines did not fit: the question stays, and
    // with it the document.
    const int number = FailureNumber();  // anything else passes
    ChangesVC(title,
              "the changes cannot be shown: " +
                  std::string(number == err::kOutOfMemory
                                  ? "not enough memory"
                                  : "error " + std::to_string(number)),
              0, 3, [](int) { return ChangeRow(); });
    return;
  }
  ChangesVC(title, ChangesSummary(*c, s), list->Count(), list->NumberWidth(),
            [&list](int i) { return list->Row(i); });
}

bool SaveOverChange(const EditState& st) {
  int answer = 0;
  do {
    answer = MessageVC(" Edit ", " Changes ", " Save anyway ",
                       " Continue editing ", "", message::kChangedOnDisk);
    if (answer == 3) ShowChanges(st);
  } while (answer == 3);
  return answer == 1;
}

}  // namespace kv::edit
