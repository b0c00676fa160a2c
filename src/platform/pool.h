// The memory pool documents live in, and the resizable arrays charged to it.
// Free memory = pool size - charged bytes; growing past the pool raises 7.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/encoding.h"

namespace kv {

// Pool size in bytes (setting KVEDIT_MEMORY) and what is charged now.
void SetPoolSize(long bytes);
long PoolSize();
long FreeMemory();
void Charge(long bytes);  // raises error 7 when the pool would be exceeded
void Release(long bytes);

// How a line came into its array: a blank that only fills the window
// (never written unless typed on or followed by a written line), a line the
// user opened, or a line with the bytes it was read from.
enum class LineKind : uint8_t { kFiller, kNew, kRead };

// What a line was read from: size bytes of the array's source from at, the
// last endSize of them its line end (CR LF, CR, LF or none).
struct LineOrigin {
  uint32_t at = 0;
  uint32_t size = 0;
  uint32_t endSize = 0;
  LineKind kind = LineKind::kFiller;
};

// A dynamic array of texts indexed from 0 to its upper bound; element 0 holds
// no data. Each element is charged a fixed slot (80 bytes for a line array);
// new elements hold the array's blank value and are fillers. Beside the
// texts the array keeps each line's origin and the bytes origins point into
// (the file as read, then lines pasted or rebuilt); those bytes are not
// charged, so the free-memory figure is the texts' alone.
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

  // Exchanges elements i and j, texts and origins.
  void Swap(int i, int j);
  const LineOrigin& Origin(int i) const;
  void SetOrigin(int i, const LineOrigin& origin);
  // The bytes line i was read from, its end included; empty when it was not
  // read.
  std::string_view Bytes(int i) const;
  // Adds bytes to the source (once, when the same bytes were added last) and
  // gives their offset.
  uint32_t AddSource(std::string_view bytes);
  // The loaded file: its bytes, how many of them come before its first line
  // and belong to none (a byte-order mark), where the bytes after its last
  // line begin (NULs, a Ctrl+Z and what followed it) and the end new lines
  // get.
  void SetSource(std::string bytes, size_t leadSize, size_t tailAt,
                 std::string lineEnd);
  std::string_view Lead() const;
  std::string_view Tail() const;
  size_t SourceSize() const { return source_.size(); }
  const std::string& LineEnd() const { return lineEnd_; }
  // The encoding of the bytes origins point into; the texts are code page
  // 866 whatever it is.
  pc::Encoding Encoding() const { return encoding_; }
  void SetEncoding(pc::Encoding e) { encoding_ = e; }
  // The encoding the loader reads the next file in: recognised from its
  // bytes when empty. Code page 866 unless set.
  const std::optional<pc::Encoding>& ReadAs() const { return readAs_; }
  void SetReadAs(std::optional<pc::Encoding> e) { readAs_ = e; }

 private:
  long slot_;
  std::string blank_;
  std::vector<std::string> items_;
  std::vector<LineOrigin> origins_;
  std::string source_;
  size_t leadSize_ = 0;
  size_t tailAt_ = 0;
  size_t sourceEnd_ = 0;  // the loaded file's bytes end here
  std::string lineEnd_ = "\r\n";
  uint32_t lastAddedAt_ = 0;
  uint32_t lastAddedSize_ = 0;
  pc::Encoding encoding_ = pc::Encoding::kCp866;
  std::optional<pc::Encoding> readAs_ = pc::Encoding::kCp866;
};

}  // namespace kv
