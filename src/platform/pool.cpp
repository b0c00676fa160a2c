/*
 * Keeps arrays of text lines within one shared byte budget, and remembers for each line where its
 * original bytes lie. The budget is charged a fixed slot size per item, whatever the strings
 * really hold, and source_ is not charged. Items and origins run in parallel under the same index.
 * Dim empties the source, SetSource then installs a file's bytes, and AddSource appends further
 * bytes that origins can point at.
 */
#include "platform/pool.h"

#include <algorithm>
#include <cstdint>

#include "platform/errors.h"

namespace kv {

namespace {
long poolSize = 4194304;  // bytes the documents may take
long charged = 0;         // bytes the arrays hold now
}  // namespace

void SetPoolSize(long bytes) { poolSize = bytes; }
long PoolSize() { return poolSize; }
// Negative when the pool was set smaller than what is already charged.
long FreeMemory() { return poolSize - charged; }

void Charge(long bytes) {
  // Tested before adding, so a refused charge leaves the count as it was.
  if (charged + bytes > poolSize) RaiseError(err::kOutOfMemory);
  charged += bytes;
}

void Release(long bytes) { charged -= bytes; }

TextArray::TextArray(long slotBytes, std::string blank)
    : slot_(slotBytes), blank_(std::move(blank)) {
  Dim(0);
}

TextArray::~TextArray() { Release(slot_ * static_cast<long>(items_.size())); }

void TextArray::Dim(int ubound) {
  if (ubound < 0) RaiseError(err::kSubscriptOutOfRange);
  // The old slots go back first, so old and new never have to fit together. If Charge then raises,
  // items_ is already empty and the destructor releases nothing twice.
  Release(slot_ * static_cast<long>(items_.size()));
  items_.clear();
  items_.shrink_to_fit();
  Charge(slot_ * (ubound + 1L));
  items_.assign(ubound + 1, blank_);
  origins_.assign(ubound + 1, LineOrigin());
  std::string().swap(source_);
  leadSize_ = tailAt_ = sourceEnd_ = 0;
  lineEnd_ = "\r\n";
  lastAddedAt_ = lastAddedSize_ = 0;
}

void TextArray::RedimPreserve(int ubound) {
  if (ubound < 0) RaiseError(err::kSubscriptOutOfRange);
  // With 11 items of 100 bytes, ubound 20 gives a delta of 1000. Growth is charged before
  // resizing, shrinkage released after it.
  long delta = slot_ * (ubound + 1L - static_cast<long>(items_.size()));
  if (delta > 0) Charge(delta);
  try {
    items_.resize(ubound + 1, blank_);
    origins_.resize(ubound + 1);
  } catch (const std::exception&) {
    // The vector failed to grow: its charge goes back with it.
    if (delta > 0) Release(delta);
    throw;
  }
  if (delta < 0) Release(-delta);
}

std::string& TextArray::operator[](int i) {
  if (i < 0 || i >= static_cast<int>(items_.size()))
    RaiseError(err::kSubscriptOutOfRange);
  return items_[i];
}

const std::string& TextArray::operator[](int i) const {
  if (i < 0 || i >= static_cast<int>(items_.size()))
    RaiseError(err::kSubscriptOutOfRange);
  return items_[i];
}

void TextArray::Swap(int i, int j) {
  (*this)[i].swap((*this)[j]);
  // Unchecked, because the indexing above has already refused a bad i or j.
  std::swap(origins_[i], origins_[j]);
}

const LineOrigin& TextArray::Origin(int i) const {
  if (i < 0 || i >= static_cast<int>(origins_.size()))
    RaiseError(err::kSubscriptOutOfRange);
  return origins_[i];
}

void TextArray::SetOrigin(int i, const LineOrigin& origin) {
  if (i < 0 || i >= static_cast<int>(origins_.size()))
    RaiseError(err::kSubscriptOutOfRange);
  origins_[i] = origin;
}

std::string_view TextArray::Bytes(int i) const {
  const LineOrigin& o = Origin(i);
  // A load that failed half way leaves origins without their source.
  if (o.kind != LineKind::kRead || size_t(o.at) + o.size > source_.size())
    return {};
  return std::string_view(source_).substr(o.at, o.size);
}

// The same bytes added twice in a row share one offset. Appending may move source_, so views from
// Bytes, Lead or Tail must not be held across this call.
uint32_t TextArray::AddSource(std::string_view bytes) {
  if (lastAddedSize_ == bytes.size() &&
      std::string_view(source_).substr(lastAddedAt_, lastAddedSize_) == bytes)
    return lastAddedAt_;
  if (source_.size() + bytes.size() > UINT32_MAX) RaiseError(err::kOutOfMemory);
  lastAddedAt_ = static_cast<uint32_t>(source_.size());
  lastAddedSize_ = static_cast<uint32_t>(bytes.size());
  source_.append(bytes);
  return lastAddedAt_;
}

void TextArray::SetSource(std::string bytes, size_t leadSize, size_t tailAt,
                          std::string lineEnd) {
  source_ = std::move(bytes);
  sourceEnd_ = source_.size();
  // Clamped so that lead, tail and end stay in order and Lead and Tail can't cut out of range: for
  // 100 bytes with a lead of 3, a tailAt of 1 becomes 3 and one of 120 becomes 100.
  leadSize_ = std::min(leadSize, sourceEnd_);
  tailAt_ = std::min(std::max(tailAt, leadSize_), sourceEnd_);
  lineEnd_ = std::move(lineEnd);
  lastAddedAt_ = lastAddedSize_ = 0;
}

std::string_view TextArray::Lead() const {
  return std::string_view(source_).substr(0, leadSize_);
}

std::string_view TextArray::Tail() const {
  // Bytes added after the load belong to lines, not to the file's tail.
  return std::string_view(source_).substr(tailAt_, sourceEnd_ - tailAt_);
}

}  // namespace kv
