/*
 * Rewrites text in one pass from left to right: each step copies a character or writes an escape
 * for it, then moves past the bytes it took.
 */
#include "platform/terminal/printable.h"

#include <unistd.h>

#include <cstdio>

#include "platform/terminal/terminal_write.h"

namespace kv::pc {

namespace {

void Escape(std::string& out, const char* form, unsigned value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, form, value);
  out += buf;
}

// The length of the valid UTF-8 sequence at the start of s (shortest form,
// no surrogates, at most U+10FFFF), or 0.
size_t Utf8Length(std::string_view s, unsigned& code) {
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned c = b(0);
  size_t n;
  unsigned min;
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2, code = c & 0x1f, min = 0x80;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3, code = c & 0x0f, min = 0x800;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4, code = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xc0) != 0x80) return 0;
    code = code << 6 | (b(i) & 0x3f);
  }
  // E0 80 80 has valid continuation bytes but gives 0, below min 0x800, so it is refused as
  // overlong.
  if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
    return 0;
  return n;
}

}  // namespace

std::string PrintableText(std::string_view text) {
  static const char kNamed[] = "abtnvfr";  // \x07 to \x0d
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
      ++i;
    } else if (c >= 0x07 && c <= 0x0d) {
      out += '\\';
      out += kNamed[c - 0x07];
      ++i;
    } else if (c == 0x1b) {
      out += "\\e";
      ++i;
    } else if (c < 0x20 || c == 0x7f) {
      Escape(out, "\\x%02x", c);
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (unsigned code = 0; size_t n = Utf8Length(text.substr(i), code)) {
      if (code <= 0x9f)
        Escape(out, "\\u%04x", code);
      else
        out.append(text, i, n);
      i += n;
    } else {
      // Only one byte is taken, so the next is judged afresh: E2 82 41 gives \xe2\x82A.
      Escape(out, "\\x%02x", c);
      ++i;
    }
  }
  return out;
}

void Say(std::string_view text) {
  // The final newline is added after escaping; one inside text comes out as \n.
  TerminalWrite(STDERR_FILENO, "kvedit: " + PrintableText(text) + "\n");
}

}  // namespace kv::pc
