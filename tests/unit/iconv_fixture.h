// The four encodings by iconv's names, and iconv's conversion, for the
// tests that check the editor's own tables and transcoding against it.
#pragma once

#include <iconv.h>

#include <optional>
#include <string>

#include "platform/encoding.h"

namespace icvtest {

inline const struct {
  const char* iconvName;
  kv::pc::Encoding encoding;
} kEncodings[] = {{"CP866", kv::pc::Encoding::kCp866},
                  {"UTF-8", kv::pc::Encoding::kUtf8},
                  {"KOI8-R", kv::pc::Encoding::kKoi8r},
                  {"CP1251", kv::pc::Encoding::kCp1251}};

// bytes from one encoding into another; nullopt when iconv refuses.
inline std::optional<std::string> Iconv(const std::string& bytes,
                                        const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  std::string out(bytes.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* put = out.data();
  size_t outLeft = out.size();
  const size_t r = iconv(cd, &in, &inLeft, &put, &outLeft);
  iconv_close(cd);
  if (r == size_t(-1)) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace icvtest
