// The document model: each line's whole content as the file holds it (its
// bytes in the document's encoding) with its own end, the file's bytes kept
// end to end and a compact index of lines over them; reading a file into it
// with its section index, the bytes a save writes, and the search over its
// lines. Nothing here draws: the layers above show what happens.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/pool.h"
#include "platform/text/encoding.h"

namespace kv {

// How a line ends in the file. A LF always ends a line, taking a CR right
// before it; a lone CR ends lines only in a file whose ends are all lone
// CRs, and stays in the line as its character otherwise.
enum class LineEnd : uint8_t { kNone, kLf, kCrLf, kCr };
std::string_view EndBytes(LineEnd end);

// How a line came into the document: a blank that only fills the window
// (never written unless typed on or followed by a written line), a line the
// user made, or a line as read.
enum class LineKind : uint8_t { kFiller, kNew, kRead };

// One line of the index: size bytes of content from at (in the file's
// bytes, or in the bytes editing added when at has kAddedBit), and its end.
struct LineRef {
  uint64_t at = 0;
  uint32_t size = 0;
  LineEnd end = LineEnd::kNone;
  LineKind kind = LineKind::kFiller;
  bool operator==(const LineRef&) const = default;
};
constexpr uint64_t kAddedBit = uint64_t{1} << 63;

// A document: lines 1..UBound() (index 0 holds nothing, as in every array
// here), the file's bytes as read (not charged to the memory pool: it bounds
// what editing adds), and the bytes editing added (charged).
class Document {
 public:
  Document() = default;
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // No lines, no bytes; the encoding to read the next file in is kept.
  void Clear();
  int UBound() const { return static_cast<int>(lines_.size()) - 1; }
  // Raise 9 outside 1..UBound().
  const LineRef& Ref(int i) const;
  std::string_view Content(int i) const;
  std::string_view ContentOf(const LineRef& r) const;
  LineEnd End(int i) const { return Ref(i).end; }
  LineKind Kind(int i) const { return Ref(i).kind; }
  void SetRef(int i, const LineRef& r);

  // Lines first..first+n-1 give way to refs; the lines after move. Lines
  // beyond those read are charged a slot each.
  void Replace(int first, int n, const std::vector<LineRef>& refs);
  // Drops lines past ubound, or adds fillers up to it.
  void Resize(int ubound);
  // Lines first..first+n-1 in another order: the first `by` of them go
  // after the others (a block of lines moved). Nothing is charged.
  void Rotate(int first, int n, int by);
  // Keeps content (charged; raises 7 when the pool has no room, unless
  // anyway) and gives a line of it.
  LineRef Store(std::string_view content, LineEnd end, LineKind kind,
                bool anyway = false);
  // The bytes editing added, kept only where a line of the document or
  // one that forEachMore hands to its visitor (the undo history's) still
  // points, those lines moved with them; their charge follows.
  using RefVisitor = std::function<void(LineRef&)>;
  void Compact(const std::function<void(const RefVisitor&)>& forEachMore);
  // Bytes editing added, and how many of them are charged.
  size_t AddedSize() const { return added_.size(); }
  // Lines first.. up to last whose contents lie end to end where they are
  // kept, each with its own end between (the file as read), as far as
  // maxBytes past the first line's start: the last such line, and in bytes
  // the stretch from the first line's content to the end of the last's.
  int Stretch(int first, int last, size_t maxBytes,
              std::string_view& bytes) const;
  // Of lines first..last of a stretch that begins at `stretch`, the last
  // that begins at or before byte `at` of it.
  int LineInStretch(int first, int last, std::string_view stretch,
                    size_t at) const;
  // Lines 1..AsRead() are the file's lines as read, none of them changed,
  // moved or put in before them: their bytes and ends are the file's own.
  int AsRead() const { return static_cast<int>(asRead_); }

  // The file as read: its bytes, the lines over them, what stands before
  // the first line (a byte-order mark) and after the text (a Ctrl+Z and
  // what follows it), the end new lines get.
  void SetFile(std::string bytes, std::deque<LineRef> lines, size_t leadSize,
               size_t tailAt, LineEnd documentEnd);
  void SetFile(std::string bytes, const std::vector<LineRef>& lines,
               size_t leadSize, size_t tailAt, LineEnd documentEnd);
  std::string_view Lead() const;
  // The lead cut to n bytes of the file's (0: none, for an encoding that
  // has no byte-order mark), or given back up to what the file had.
  void SetLeadSize(size_t n);
  std::string_view Tail() const;
  size_t FileSize() const { return file_.size(); }
  // The file's bytes as read, lead and tail included.
  std::string_view FileBytes() const { return file_; }
  LineEnd DocumentEnd() const { return documentEnd_; }
  void SetDocumentEnd(LineEnd e) { documentEnd_ = e; }
  // The encoding of every line's bytes.
  pc::Encoding Encoding() const { return encoding_; }
  void SetEncoding(pc::Encoding e) { encoding_ = e; }
  // The encoding the file's bytes were read in: the document's until it is
  // put in another.
  pc::Encoding ReadIn() const { return readIn_; }
  void SetReadIn(pc::Encoding e) { readIn_ = e; }
  // The encoding the next file is read in: recognised from its bytes when
  // empty. Code page 866 unless set.
  const std::optional<pc::Encoding>& ReadAs() const { return readAs_; }
  void SetReadAs(std::optional<pc::Encoding> e) { readAs_ = e; }

 private:
  void ChargeLines(long before);

  // A deque: inserting a line moves the nearer part only, and the index
  // grows by blocks, never by a copy of the whole.
  std::deque<LineRef> lines_{LineRef()};
  std::string file_;
  std::string added_;
  long addedCharge_ = 0;  // bytes of added_ charged to the pool
  long lineCharge_ = 0;   // slots charged for lines past those read
  size_t readLines_ = 0;  // lines the file had when read
  // Lines 1..asRead_ are the file's lines as read, none of them changed,
  // moved or put in before them: they lie end to end.
  size_t asRead_ = 0;
  size_t leadSize_ = 0, tailAt_ = 0;
  size_t fileLead_ = 0;  // the lead the file had
  LineEnd documentEnd_ = LineEnd::kCrLf;
  pc::Encoding encoding_ = pc::Encoding::kCp866;
  pc::Encoding readIn_ = pc::Encoding::kCp866;
  std::optional<pc::Encoding> readAs_ = pc::Encoding::kCp866;
};

// What the pool is charged for each line an edit adds beyond those read,
// and for each line the undo history keeps.
constexpr long kLineSlot = sizeof(LineRef);

// A file's bytes cut as the loader cuts them: lead bytes before line 1
// (a byte-order mark in e), the lines of the text, and the tail from the
// first Ctrl+Z on (tailAt is the size when there is none).
struct FileCut {
  size_t lead = 0, tailAt = 0;
  std::deque<LineRef> lines;
};
FileCut CutFile(std::string_view data, pc::Encoding e);

// Reads the file at path into doc (its lines, encoding, lead and tail) and
// its section headers into sections; on a failure raises its error number,
// doc and sections as far as they went.
void ReadDocument(const std::string& path, Document& doc, TextArray& sections);
// A document for a file not made yet: no lines, in the encoding an empty
// file would be read in, with LF for the lines the user adds.
void NewDocument(Document& doc);
// The encoding a file's own bytes tell (pc::ToldEncoding); empty when they
// tell none or the file cannot be read.
std::optional<pc::Encoding> EncodingToldBy(const std::string& path);

// A header line (from line 4 on): "=== ", then " ===" found from one
// character after that marker; the name is what stands between.
bool HeaderName(std::string_view content, std::string_view& name);
// The section entry of a header named name (code page 866 text) on line n:
// the name cut or padded to 40 columns, then n right-aligned in 5 columns
// (more when n needs them).
std::string SectionEntry(std::string_view name, int n);
// The header's line number at an entry's end; blanks before it do not count.
int SectionLineNumber(const std::string& entry);
// The section index of the document as it is now, into sections (entries
// from 1; the array as it was when there is no header), with the rule of
// the last section named like "End".
void CollectSections(const Document& doc, TextArray& sections);
// The header lines' entries of the index end at: true when the last of k
// entries is named like "End" and k is 2 or more (it is then not listed).
bool EndsWithEndSection(const TextArray& sections, int k);

// What a save writes: the lead, each line's content with its end (lines
// 1..the last that is not an untouched filler; a line without an end but the
// last gets the document's), then the tail.
std::string DocumentBytes(const Document& doc);

// The characters of line i, and a line's text as code page 866 (the black
// square for characters code page 866 lacks).
std::u32string LineChars(const Document& doc, int i);
std::string LineText866(const Document& doc, int i);

// Writes doc's bytes to path through the file channel (a new file that
// replaces the old one only when complete); raises the error number of a
// failure, the old file as it was.
void WriteDocument(const std::string& path, const Document& doc);

// The first of lines from..to in which the pattern (the document's
// characters) is found case-insensitively (Latin and Russian letters), at
// or after character `start` (1-based) of line from; 0 when none is, else the
// line, with at the 1-based character position of the match.
int FindInLines(const Document& doc, int from, int to,
                const std::u32string& pattern, int& at, int start = 1);
// The first place of bytes in text, exactly (no case folded), with the
// search's sieve; npos when there is none.
size_t FindBytes(std::string_view text, std::string_view bytes);
// Seam for tests: FindInLines sifts with the narrower vectors even where
// the machine has the wider ones.
extern bool NarrowSieve;

}  // namespace kv
