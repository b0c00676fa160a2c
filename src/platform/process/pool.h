// The memory pool editing is charged to, and the resizable arrays of texts
// charged to it. Free memory = pool size - charged bytes; growing past the
// pool raises 7.
#pragma once

#include <string>
#include <vector>

namespace kv {

// Pool size in bytes (setting KVEDIT_MEMORY) and what is charged now.
void SetPoolSize(long bytes);
long PoolSize();
long FreeMemory();
void Charge(long bytes);  // raises error 7 when the pool would be exceeded
// Charges past the pool if need be: for what must not be lost (the text the
// user typed), the pool showing none free until enough is released.
void ChargeAnyway(long bytes);
void Release(long bytes);
// The heap's free pages back to the system (after a compaction freed many
// small blocks among those still in use).
void GiveBackFreedMemory();

// A dynamic array of texts indexed from 0 to its upper bound; element 0
// holds no data. Each element is charged a fixed slot; new elements hold
// the array's blank value.
class TextArray {
 public:
  TextArray(long slotBytes, std::string blank);
  ~TextArray();
  TextArray(const TextArray&) = delete;
  TextArray& operator=(const TextArray&) = delete;

  // Releases the contents and makes elements 0..ubound afresh.
  void Dim(int ubound);
  // Changes the upper bound keeping the contents (ReDim Preserve).
  void RedimPreserve(int ubound);
  int UBound() const { return static_cast<int>(items_.size()) - 1; }
  // Raises error 9 for an index outside 0..UBound().
  std::string& operator[](int i);
  const std::string& operator[](int i) const;
  const std::string& Blank() const { return blank_; }

 private:
  long slot_;
  std::string blank_;
  std::vector<std::string> items_;
};

}  // namespace kv
