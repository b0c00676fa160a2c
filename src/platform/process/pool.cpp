#include "platform/process/pool.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>

#include "platform/process/errors.h"

namespace kv {

namespace {
long poolSize = 4194304;  // bytes the documents may take
long charged = 0;         // bytes the arrays hold now

#if defined(__GLIBC__)
// Blocks from 128 KiB on (a document's bytes, a save's, a compaction's) are
// mapped on their own and go back to the system when freed; glibc would
// otherwise raise that bound after the first such block is freed, and later
// ones would stay resident in the heap once freed.
const bool kHeapPolicy = [] {
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024);
  return true;
}();
#endif
}  // namespace

void GiveBackFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void SetPoolSize(long bytes) { poolSize = bytes; }
long PoolSize() { return poolSize; }
long FreeMemory() { return poolSize - charged; }

void Charge(long bytes) {
  if (charged + bytes > poolSize) RaiseError(err::kOutOfMemory);
  charged += bytes;
}

void ChargeAnyway(long bytes) { charged += bytes; }

void Release(long bytes) { charged -= bytes; }

TextArray::TextArray(long slotBytes, std::string blank)
    : slot_(slotBytes), blank_(std::move(blank)) {
  Dim(0);
}

TextArray::~TextArray() { Release(slot_ * static_cast<long>(items_.size())); }

void TextArray::Dim(int ubound) {
  if (ubound < 0) RaiseError(err::kSubscriptOutOfRange);
  Release(slot_ * static_cast<long>(items_.size()));
  items_.clear();
  items_.shrink_to_fit();
  Charge(slot_ * (ubound + 1L));
  items_.assign(ubound + 1, blank_);
}

void TextArray::RedimPreserve(int ubound) {
  if (ubound < 0) RaiseError(err::kSubscriptOutOfRange);
  long delta = slot_ * (ubound + 1L - static_cast<long>(items_.size()));
  if (delta > 0) Charge(delta);
  try {
    items_.resize(ubound + 1, blank_);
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

}  // namespace kv
