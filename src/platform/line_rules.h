// The document's line rules: how a file's bytes read as lines. The lines
// end at the first Ctrl+Z; NUL bytes do not exist for them; a file without
// any CR has its lines ended by LF, any other by CR, the LF after it and
// NULs between; a CR right after a LF kept in the line stays in the line.
// The file channel reads its input by these rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::pc {

// Where the lines of data end: its first Ctrl+Z, or its end.
size_t LinesEnd(std::string_view data);

// True when data[0, end) holds no CR: its lines end by LF.
bool EndsByLf(std::string_view data, size_t end);

// pos moved past the NUL bytes at it in d[.., end).
size_t PastNuls(const char* d, size_t pos, size_t end);

// The line at pos of d[.., end) into line (NULs left out), pos moved past
// it and its end, endSize the bytes of that end (0 for a last line without
// one). pos must be before end.
void CutLine(const char* d, size_t& pos, size_t end, bool lfEnds,
             std::string& line, size_t& endSize);

}  // namespace kv::pc
