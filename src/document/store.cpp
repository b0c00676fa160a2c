// The document's lines and bytes: the index over the file as read and the
// bytes editing added, charged to the memory pool.
#include <algorithm>
#include <vector>

#include "document/document.h"
#include "platform/process/errors.h"

namespace kv {

std::string_view EndBytes(LineEnd end) {
  switch (end) {
    case LineEnd::kLf:
      return "\n";
    case LineEnd::kCrLf:
      return "\r\n";
    case LineEnd::kCr:
      return "\r";
    default:
      return "";
  }
}

Document::~Document() { Release(addedCharge_ + lineCharge_); }

void Document::Clear() {
  Release(addedCharge_ + lineCharge_);
  addedCharge_ = lineCharge_ = 0;
  std::deque<LineRef>(1).swap(lines_);
  std::string().swap(file_);
  std::string().swap(added_);
  readLines_ = asRead_ = leadSize_ = tailAt_ = fileLead_ = 0;
  documentEnd_ = LineEnd::kCrLf;
  encoding_ = pc::Encoding::kCp866;
}

const LineRef& Document::Ref(int i) const {
  if (i < 1 || i > UBound()) RaiseError(err::kSubscriptOutOfRange);
  return lines_[i];
}

std::string_view Document::ContentOf(const LineRef& r) const {
  if (r.at & kAddedBit) {
    const uint64_t at = r.at & ~kAddedBit;
    if (at + r.size > added_.size()) return {};
    return std::string_view(added_).substr(at, r.size);
  }
  // A load that failed half way leaves lines without their bytes.
  if (r.at + r.size > file_.size()) return {};
  return std::string_view(file_).substr(r.at, r.size);
}

std::string_view Document::Content(int i) const { return ContentOf(Ref(i)); }

int Document::LineInStretch(int first, int last, std::string_view stretch,
                            size_t at) const {
  int lo = first, hi = last;
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (static_cast<size_t>(Content(mid).data() - stretch.data()) <= at)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

int Document::Stretch(int first, int last, size_t maxBytes,
                      std::string_view& bytes) const {
  if (first < 1 || first > last || last > UBound())
    RaiseError(err::kSubscriptOutOfRange);
  static constexpr size_t kEndSize[] = {0, 1, 2, 1};
  auto it = lines_.cbegin() + first;
  const std::string_view head = ContentOf(*it);
  if ((it->at & kAddedBit) || head.size() != it->size) {
    bytes = head;
    return first;
  }
  const uint64_t from = it->at, limit = from + maxBytes;
  int k = first;
  if (static_cast<size_t>(first) <= asRead_) {
    // Lines as read lie end to end by construction: the last one that
    // begins within maxBytes is looked for, not every one walked.
    int lo = first, hi = std::min<int>(last, static_cast<int>(asRead_));
    while (lo < hi) {
      const int mid = lo + (hi - lo + 1) / 2;
      if (lines_[mid].at < limit)
        lo = mid;
      else
        hi = mid - 1;
    }
    k = lo;
  } else {
    // Each line is checked against the one before it alone, so that the
    // checks do not wait for each other.
    const uint64_t fileSize = file_.size();
    LineRef before = *it;
    while (k < last) {
      const LineRef& r = *++it;
      if (r.at != before.at + before.size +
                      kEndSize[static_cast<int>(before.end)] ||
          r.at + r.size > fileSize)
        break;
      ++k;
      if (r.at + r.size >= limit) break;
      before = r;
    }
  }
  const LineRef& end = lines_[k];
  bytes = std::string_view(head.data(),
                           static_cast<size_t>(end.at + end.size - from));
  return k;
}

void Document::SetRef(int i, const LineRef& r) {
  if (i < 1 || i > UBound()) RaiseError(err::kSubscriptOutOfRange);
  if (static_cast<size_t>(i) <= asRead_ && !(lines_[i] == r)) asRead_ = i - 1;
  lines_[i] = r;
}

// Lines past those the file had are charged a slot each; the charge is
// taken before the index grows, so a refusal leaves it as it was.
void Document::ChargeLines(long lines) {
  const long want =
      kLineSlot * std::max<long>(0, lines - static_cast<long>(readLines_));
  if (want > lineCharge_) Charge(want - lineCharge_);
  if (want < lineCharge_) Release(lineCharge_ - want);
  lineCharge_ = want;
}

void Document::Replace(int first, int n, const std::vector<LineRef>& refs) {
  if (first < 1 || n < 0 || first + n - 1 > UBound())
    RaiseError(err::kSubscriptOutOfRange);
  const long count = UBound() - n + static_cast<long>(refs.size());
  const long before = lineCharge_;
  ChargeLines(count);
  if (n > 0 || !refs.empty())
    asRead_ = std::min(asRead_, static_cast<size_t>(first) - 1);
  try {
    auto at = lines_.begin() + first;
    const size_t common = std::min<size_t>(n, refs.size());
    std::copy(refs.begin(), refs.begin() + common, at);
    if (refs.size() > common)
      lines_.insert(at + common, refs.begin() + common, refs.end());
    else
      lines_.erase(at + common, at + n);
  } catch (...) {
    Release(lineCharge_ - before);
    lineCharge_ = before;
    throw;
  }
}

void Document::Resize(int ubound) {
  if (ubound < 0) RaiseError(err::kSubscriptOutOfRange);
  const long before = lineCharge_;
  ChargeLines(ubound);
  asRead_ = std::min(asRead_, static_cast<size_t>(ubound));
  try {
    lines_.resize(ubound + 1);
  } catch (...) {
    Release(lineCharge_ - before);
    lineCharge_ = before;
    throw;
  }
}

void Document::Rotate(int first, int n, int by) {
  if (first < 1 || n < 0 || by < 0 || by > n || first + n - 1 > UBound())
    RaiseError(err::kSubscriptOutOfRange);
  if (by == 0 || by == n) return;
  asRead_ = std::min(asRead_, static_cast<size_t>(first) - 1);
  auto at = lines_.begin() + first;
  std::rotate(at, at + by, at + n);
}

LineRef Document::Store(std::string_view content, LineEnd end, LineKind kind,
                        bool anyway) {
  LineRef r;
  r.end = end;
  r.kind = kind;
  r.size = static_cast<uint32_t>(content.size());
  if (content.size() > UINT32_MAX) RaiseError(err::kOutOfMemory);
  if (content.empty()) return r;
  // The same bytes as the line stored last are not kept twice.
  if (added_.size() >= content.size() &&
      std::string_view(added_).substr(added_.size() - content.size()) ==
          content) {
    r.at = kAddedBit | (added_.size() - content.size());
    return r;
  }
  if (anyway)
    ChargeAnyway(static_cast<long>(content.size()));
  else
    Charge(static_cast<long>(content.size()));
  try {
    added_.append(content);
  } catch (...) {
    Release(static_cast<long>(content.size()));
    throw;
  }
  addedCharge_ += static_cast<long>(content.size());
  r.at = kAddedBit | (added_.size() - content.size());
  return r;
}

void Document::Compact(
    const std::function<void(const RefVisitor&)>& forEachMore) {
  // Each stretch of added bytes still in use moves once, however many
  // lines point to it. The stretches are gathered in one block and sorted
  // (not hashed node by node), so that what the compaction takes for
  // itself goes back to the system whole when it is done.
  struct Stretch {
    uint64_t at;
    uint32_t size;
    auto operator<=>(const Stretch&) const = default;
  };
  std::vector<Stretch> stretches;
  auto gather = [&](LineRef& r) {
    if ((r.at & kAddedBit) && r.size != 0) stretches.push_back({r.at, r.size});
  };
  for (size_t i = 1; i < lines_.size(); ++i) gather(lines_[i]);
  if (forEachMore) forEachMore(gather);
  std::sort(stretches.begin(), stretches.end());
  stretches.erase(std::unique(stretches.begin(), stretches.end()),
                  stretches.end());
  std::vector<uint64_t> to(stretches.size());  // each one's new offset
  std::string kept;
  size_t bytes = 0;
  for (const Stretch& st : stretches) bytes += st.size;
  kept.reserve(bytes);
  for (size_t k = 0; k < stretches.size(); ++k) {
    to[k] = kept.size();
    kept.append(ContentOf(LineRef{stretches[k].at, stretches[k].size}));
  }
  auto move = [&](LineRef& r) {
    if (!(r.at & kAddedBit) || r.size == 0) return;
    const auto it = std::lower_bound(stretches.begin(), stretches.end(),
                                     Stretch{r.at, r.size});
    r.at = kAddedBit | to[static_cast<size_t>(it - stretches.begin())];
  };
  for (size_t i = 1; i < lines_.size(); ++i) move(lines_[i]);
  if (forEachMore) forEachMore(move);
  added_.swap(kept);
  std::string().swap(kept);
  std::vector<Stretch>().swap(stretches);
  std::vector<uint64_t>().swap(to);
  const long now = static_cast<long>(added_.size());
  Release(addedCharge_ - now);
  addedCharge_ = now;
  GiveBackFreedMemory();
}

void Document::SetFile(std::string bytes, const std::vector<LineRef>& lines,
                       size_t leadSize, size_t tailAt, LineEnd documentEnd) {
  SetFile(std::move(bytes), std::deque<LineRef>(lines.begin(), lines.end()),
          leadSize, tailAt, documentEnd);
}

void Document::SetFile(std::string bytes, std::deque<LineRef> lines,
                       size_t leadSize, size_t tailAt, LineEnd documentEnd) {
  Release(addedCharge_ + lineCharge_);
  addedCharge_ = lineCharge_ = 0;
  std::string().swap(added_);
  file_ = std::move(bytes);
  lines.push_front(LineRef());
  lines_ = std::move(lines);
  readLines_ = lines_.size() - 1;
  // Lines cut from the file lie end to end (a load that failed half way
  // may leave the last ones without their bytes): as far as they do, the
  // search need not look again.
  asRead_ = 0;
  for (auto it = lines_.cbegin() + 1; it != lines_.cend(); ++it) {
    const LineRef& r = *it;
    if (r.at & kAddedBit || r.at + r.size > file_.size()) break;
    if (asRead_ > 0) {
      const LineRef& before = *(it - 1);
      if (r.at != before.at + before.size + EndBytes(before.end).size()) break;
    }
    ++asRead_;
  }
  leadSize_ = fileLead_ = std::min(leadSize, file_.size());
  tailAt_ = std::min(std::max(tailAt, leadSize_), file_.size());
  documentEnd_ = documentEnd;
}

void Document::SetLeadSize(size_t n) { leadSize_ = std::min(n, fileLead_); }

std::string_view Document::Lead() const {
  return std::string_view(file_).substr(0, leadSize_);
}

std::string_view Document::Tail() const {
  return std::string_view(file_).substr(tailAt_);
}

}  // namespace kv
