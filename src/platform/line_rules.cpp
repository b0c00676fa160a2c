/*
 * Cuts a buffer into lines and keeps no state between calls. LinesEnd gives the end of the range,
 * EndsByLf judges that whole range once, and both results go into CutLine, called again while pos
 * is before end. The judgement can't be made line by line, since a single CR anywhere turns a lone
 * LF into line content.
 */
#include "platform/line_rules.h"

#include <cstring>

namespace kv::pc {

namespace {

constexpr unsigned char kCtrlZ = 26;

// The bytes d[from, to) onto line, NULs left out.
void AppendWithoutNuls(std::string& line, const char* d, size_t from,
                       size_t to) {
  while (from < to) {
    const void* nul = std::memchr(d + from, '\0', to - from);
    size_t stop =
        nul ? static_cast<size_t>(static_cast<const char*>(nul) - d) : to;
    line.append(d + from, stop - from);
    // Steps over the NUL; when none was found this lands past to and ends the loop.
    from = stop + 1;
  }
}

}  // namespace

size_t LinesEnd(std::string_view data) {
  const void* z = std::memchr(data.data(), kCtrlZ, data.size());
  return z ? static_cast<size_t>(static_cast<const char*>(z) - data.data())
           : data.size();
}

bool EndsByLf(std::string_view data, size_t end) {
  return std::memchr(data.data(), '\r', end) == nullptr;
}

size_t PastNuls(const char* d, size_t pos, size_t end) {
  while (pos < end && d[pos] == '\0') ++pos;
  return pos;
}

void CutLine(const char* d, size_t& pos, size_t end, bool lfEnds,
             std::string& line, size_t& endSize) {
  endSize = 0;
  line.clear();
  if (lfEnds) {
    const void* lf = std::memchr(d + pos, '\n', end - pos);
    size_t stop =
        lf ? static_cast<size_t>(static_cast<const char*>(lf) - d) : end;
    AppendWithoutNuls(line, d, pos, stop);
    pos = stop;
    if (pos < end) {
      ++pos;
      endSize = 1;
    }
  } else {
    // For "a\n\r\nb\r\n" the first CR follows a kept LF, so the loop goes on and the line becomes
    // "a\n\r\nb", with endSize 2.
    for (;;) {
      const void* cr = std::memchr(d + pos, '\r', end - pos);
      size_t stop =
          cr ? static_cast<size_t>(static_cast<const char*>(cr) - d) : end;
      AppendWithoutNuls(line, d, pos, stop);
      pos = stop;
      if (pos >= end) break;  // a last line without an end
      const size_t crAt = pos++;
      // A CR right after a LF kept in the line is kept too.
      if (!line.empty() && line.back() == '\n') {
        line += '\r';
        continue;
      }
      while (pos < end && d[pos] == '\0') ++pos;
      if (pos < end && d[pos] == '\n') ++pos;
      // NULs inside the end count too: CR NUL LF gives 3.
      endSize = pos - crAt;
      break;
    }
  }
}

}  // namespace kv::pc
