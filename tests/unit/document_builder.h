// A document built in memory from its lines' bytes, as if read from a file
// whose lines end by end.
#pragma once

#include <string>
#include <vector>

#include "document/document.h"

namespace kvtest {

inline void BuildDocument(kv::Document& doc,
                          const std::vector<std::string>& lines,
                          kv::LineEnd end = kv::LineEnd::kCrLf,
                          kv::pc::Encoding e = kv::pc::Encoding::kCp866) {
  std::string bytes;
  std::vector<kv::LineRef> refs;
  for (const std::string& line : lines) {
    kv::LineRef r;
    r.at = bytes.size();
    r.size = static_cast<uint32_t>(line.size());
    r.end = end;
    r.kind = kv::LineKind::kRead;
    bytes += line;
    bytes += kv::EndBytes(end);
    refs.push_back(r);
  }
  doc.Clear();
  doc.SetEncoding(e);
  const size_t size = bytes.size();
  doc.SetFile(std::move(bytes), std::move(refs), 0, size, end);
}

}  // namespace kvtest
