// A plain model of the loader's rules for the fuzzers. Built without
// coverage instrumentation: the fuzzer is to explore the program, not the
// model.
#pragma once

#include <string>
#include <vector>

namespace kvfuzz {

struct ModelLine {
  std::string content;  // the bytes, as they are
  std::string end;      // "\n", "\r\n", "\r" or "" (the last line only)
};

struct ModelFile {
  std::string lead;  // a UTF-8 byte-order mark, when read as UTF-8
  std::vector<ModelLine> lines;
  std::string tail;    // a Ctrl+Z and everything after it
  std::string newEnd;  // the end most lines have, CR LF on a tie or none
};

// The lines of bytes: the mark first (utf8), the text up to the first
// Ctrl+Z, each LF ending a line with a CR right before it, or each CR when
// the text holds no LF.
ModelFile ModelOf(const std::string& bytes, bool utf8);

// The lines (1-based) whose headers the section index lists: from line 4
// on, "=== " and then " ===" from one character after it; a last one of
// two or more whose name holds "end" in any case is not listed. Where the
// last name holds bytes past ASCII its first 40 characters are not told
// here: unsure, and the last header is left out whether listed or not.
std::vector<int> ModelSections(const ModelFile& f, bool& unsure);

}  // namespace kvfuzz
