#include "platform/text/encoding.h"

#include <uchardet/uchardet.h>

#include <array>
#include <cctype>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>

#include "platform/process/errors.h"
#include "platform/text/cp866.h"

namespace kv::pc {

namespace {

#include "platform/text/encoding_tables.inc"

// The code point of a code page 866 byte past ASCII (0xFF is the no-break
// space, which the screen shows as a blank).
char32_t CodePointOf866(unsigned char b) {
  return b == 0xFF ? U'\u00A0' : GlyphOf(b);
}

// Code points up to the black square (the highest code page 866 has) to
// their code page 866 byte, 0 where it has none.
constexpr char32_t kHighestOf866 = 0x25A0;
const std::array<uint8_t, kHighestOf866 + 1>& ByteOfCodePoint() {
  static const auto table = [] {
    std::array<uint8_t, kHighestOf866 + 1> t{};
    for (int b = 0x80; b <= 0xFF; ++b)
      t[CodePointOf866(static_cast<unsigned char>(b))] =
          static_cast<uint8_t>(b);
    return t;
  }();
  return table;
}

// The UTF-8 form of each code page 866 byte past ASCII.
const std::array<std::string, 128>& Utf8Of866() {
  static const auto table = [] {
    std::array<std::string, 128> t;
    for (int b = 0x80; b <= 0xFF; ++b)
      t[b - 0x80] = Utf8(CodePointOf866(static_cast<unsigned char>(b)));
    return t;
  }();
  return table;
}

// The code page 866 byte of a code point, kPlaceholder where it has none.
unsigned char Cp866OfCodePoint(char32_t cp) {
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  if (cp > kHighestOf866) return kPlaceholder;
  uint8_t b = ByteOfCodePoint()[cp];
  return b ? b : kPlaceholder;
}

const int16_t* EncodeTable(Encoding e) {
  return e == Encoding::kKoi8r ? kKoi8rOf866 : kCp1251Of866;
}

const uint8_t* DecodeTable(Encoding e) {
  return e == Encoding::kKoi8r ? kKoi8rTo866 : kCp1251To866;
}

std::string Folded(std::string_view name) {
  std::string out;
  for (char c : name)
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// What the detector needs to tell the three apart: the lines that hold a
// byte past ASCII, up to this many bytes (more only slows it down: a
// quarter of a millisecond a kilobyte).
constexpr size_t kSampleBytes = 2048;

// Where the text of data ends: at its first Ctrl+Z, or its end.
size_t TextEnd(std::string_view data) {
  const void* z = std::memchr(data.data(), 26, data.size());
  return z ? static_cast<size_t>(static_cast<const char*>(z) - data.data())
           : data.size();
}

std::string DetectorSample(std::string_view text) {
  std::string sample;
  size_t at = 0;
  while (at < text.size() && sample.size() < kSampleBytes) {
    size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(at, end - at);
    for (char c : line)
      if (static_cast<unsigned char>(c) >= 0x80) {
        sample.append(line.substr(0, kSampleBytes - sample.size()));
        break;
      }
    at = end;
  }
  return sample;
}

}  // namespace

const char* EncodingName(Encoding e) {
  switch (e) {
    case Encoding::kUtf8:
      return "UTF-8";
    case Encoding::kKoi8r:
      return "KOI8-R";
    case Encoding::kCp1251:
      return "CP1251";
    case Encoding::kCp866:
      break;
  }
  return "CP866";
}

bool EncodingOfName(std::string_view name, Encoding& e) {
  static const struct {
    const char* name;
    Encoding e;
  } kNames[] = {
      {"cp866", Encoding::kCp866},         {"ibm866", Encoding::kCp866},
      {"866", Encoding::kCp866},           {"utf-8", Encoding::kUtf8},
      {"utf8", Encoding::kUtf8},           {"koi8-r", Encoding::kKoi8r},
      {"koi8r", Encoding::kKoi8r},         {"cp1251", Encoding::kCp1251},
      {"windows-1251", Encoding::kCp1251}, {"1251", Encoding::kCp1251}};
  const std::string folded = Folded(name);
  for (const auto& n : kNames)
    if (folded == n.name) {
      e = n.e;
      return true;
    }
  return false;
}

std::string KnownEncodingNames() {
  return "cp866 (ibm866, 866), utf-8 (utf8), koi8-r (koi8r), cp1251 "
         "(windows-1251, 1251)";
}

int WidestForm(Encoding e) { return e == Encoding::kUtf8 ? 4 : 1; }

bool IsAscii(std::string_view bytes) {
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    if (w & 0x8080808080808080ULL) return false;
  }
  for (; i < bytes.size(); ++i)
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  return true;
}

// Eight ASCII bytes without a NUL at p.
inline bool EightPlainBytes(const char* p, uint64_t& w) {
  std::memcpy(&w, p, 8);
  const bool zero =
      ((w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL) != 0;
  return (w & 0x8080808080808080ULL) == 0 && !zero;
}

size_t DecodeInto(Encoding e, std::string_view bytes, std::string& text) {
  text.resize(bytes.size());
  char* out = text.data();
  const char* in = bytes.data();
  const size_t size = bytes.size();
  size_t i = 0, k = 0, characters = 0;
  const uint8_t* table = e == Encoding::kKoi8r || e == Encoding::kCp1251
                             ? DecodeTable(e)
                             : nullptr;
  const auto& byteOf = ByteOfCodePoint();
  while (i < size) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      uint64_t w;
      if (size - i >= 8 && EightPlainBytes(in + i, w)) {
        std::memcpy(out + k, &w, 8);
        k += 8;
        i += 8;
        characters += 8;
        continue;
      }
      if (b) out[k++] = static_cast<char>(b);
      ++i;
    } else if (table) {
      out[k++] = static_cast<char>(table[b - 0x80]);
      ++i;
    } else if (e == Encoding::kCp866) {
      out[k++] = static_cast<char>(b);
      ++i;
    } else if (b >= 0xC2 && b <= 0xDF && i + 1 < size &&
               (static_cast<unsigned char>(in[i + 1]) & 0xC0) == 0x80) {
      // Two bytes: the Cyrillic letters among them.
      const char32_t cp = (char32_t(b & 0x1F) << 6) |
                          (static_cast<unsigned char>(in[i + 1]) & 0x3F);
      const uint8_t c = byteOf[cp];
      out[k++] = static_cast<char>(c ? c : kPlaceholder);
      i += 2;
    } else {
      char32_t cp = 0;
      size_t n = Utf8SequenceAt(bytes, i, cp);
      unsigned char c = kPlaceholder;
      if (n && cp <= kHighestOf866 && byteOf[cp]) c = byteOf[cp];
      out[k++] = static_cast<char>(c);
      i += n ? n : 1;
    }
    ++characters;
  }
  text.resize(k);
  return characters;
}

bool DecodesTo(Encoding e, std::string_view bytes, std::string_view text) {
  const char* in = bytes.data();
  const size_t size = bytes.size(), width = text.size();
  size_t i = 0, k = 0;
  const uint8_t* table = e == Encoding::kKoi8r || e == Encoding::kCp1251
                             ? DecodeTable(e)
                             : nullptr;
  const auto& byteOf = ByteOfCodePoint();
  while (i < size && k < width) {
    const auto b = static_cast<unsigned char>(in[i]);
    unsigned char c;
    if (b < 0x80) {
      uint64_t w;
      if (size - i >= 8 && width - k >= 8 && EightPlainBytes(in + i, w)) {
        if (std::memcmp(text.data() + k, &w, 8) != 0) return false;
        k += 8;
        i += 8;
        continue;
      }
      ++i;
      if (!b) continue;
      c = b;
    } else if (table) {
      c = table[b - 0x80];
      ++i;
    } else if (e == Encoding::kCp866) {
      c = b;
      ++i;
    } else {
      char32_t cp = 0;
      size_t n = Utf8SequenceAt(bytes, i, cp);
      c = kPlaceholder;
      if (n && cp <= kHighestOf866 && byteOf[cp]) c = byteOf[cp];
      i += n ? n : 1;
    }
    if (static_cast<unsigned char>(text[k++]) != c) return false;
  }
  for (; k < width; ++k)
    if (text[k] != ' ') return false;
  return true;
}

size_t CharacterCount(Encoding e, std::string_view bytes) {
  if (e != Encoding::kUtf8) return bytes.size();
  // A well-formed sequence is one character; a continuation byte without
  // one is a character too.
  size_t n = 0;
  for (size_t i = 0; i < bytes.size(); ++n) {
    char32_t cp = 0;
    size_t k = Utf8SequenceAt(bytes, i, cp);
    i += k ? k : 1;
  }
  return n;
}

size_t CharSizeAt(Encoding e, std::string_view bytes, size_t i) {
  if (e != Encoding::kUtf8 || static_cast<unsigned char>(bytes[i]) < 0x80)
    return 1;
  char32_t cp = 0;
  size_t n = Utf8SequenceAt(bytes, i, cp);
  return n ? n : 1;
}

bool Encodable(Encoding e, unsigned char c) {
  if (c < 0x80 || e == Encoding::kCp866) return true;
  if (c == kPlaceholder) return false;
  return e == Encoding::kUtf8 || EncodeTable(e)[c - 0x80] >= 0;
}

bool EncodableText(Encoding e, std::string_view cp866) {
  for (char c : cp866)
    if (!Encodable(e, static_cast<unsigned char>(c))) return false;
  return true;
}

void EncodeInto(Encoding e, std::string_view cp866, std::string& bytes) {
  bytes.clear();
  if (e == Encoding::kCp866) {
    bytes.assign(cp866);
    return;
  }
  for (char c : cp866) {
    const auto b = static_cast<unsigned char>(c);
    if (!Encodable(e, b)) RaiseError(err::kIllegalFunctionCall);
    if (b < 0x80)
      bytes += c;
    else if (e == Encoding::kUtf8)
      bytes += Utf8Of866()[b - 0x80];
    else
      bytes += static_cast<char>(EncodeTable(e)[b - 0x80]);
  }
}

std::string Encode(Encoding e, std::string_view cp866) {
  std::string bytes;
  EncodeInto(e, cp866, bytes);
  return bytes;
}

bool Convert(Encoding from, Encoding to, std::string_view bytes,
             std::string& out) {
  out.clear();
  if (from == to) {
    out.assign(bytes);
    return true;
  }
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // Through the code point: a UTF-8 character code page 866 lacks goes
    // across only to UTF-8, which the first test has taken.
    char32_t cp = 0;
    size_t n = 1;
    if (from == Encoding::kUtf8) {
      n = Utf8SequenceAt(bytes, i, cp);
      if (n == 0) return false;
    } else if (from == Encoding::kCp866) {
      cp = CodePointOf866(b);
    } else {
      const unsigned char c = DecodeTable(from)[b - 0x80];
      // KOI8-R's own black square is the one real one.
      if (c == kPlaceholder && !(from == Encoding::kKoi8r && b == 0x94))
        return false;
      cp = CodePointOf866(c);
    }
    i += n;
    if (to == Encoding::kUtf8) {
      out += Utf8(cp);
      continue;
    }
    const unsigned char c = Cp866OfCodePoint(cp);
    if (c == kPlaceholder && cp != U'\u25A0') return false;
    if (to == Encoding::kCp866) {
      out += static_cast<char>(c);
    } else {
      if (!Encodable(to, c)) return false;
      out += static_cast<char>(EncodeTable(to)[c - 0x80]);
    }
  }
  return true;
}

namespace {

// From `from` on, one sequence at a time.
bool IsUtf8From(std::string_view bytes, size_t from) {
  for (size_t i = from; i < bytes.size();) {
    // ASCII eight bytes at a time.
    if (bytes.size() - i >= 8) {
      uint64_t w;
      std::memcpy(&w, bytes.data() + i, 8);
      if ((w & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    char32_t cp = 0;
    size_t n = Utf8SequenceAt(bytes, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time while they are ASCII and two-byte sequences
  // (Cyrillic): there each lead C2-DF is followed by a continuation byte
  // and each continuation byte follows a lead. A block with any other byte
  // is read one sequence at a time, from the lead a block before it left
  // open.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const __m128i c0 = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i c80 = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i c2 = _mm_set1_epi8(static_cast<char>(0xC2 - 0x80));
  const __m128i df = _mm_set1_epi8(static_cast<char>(0xDF - 0x80));
  unsigned open = 0;  // the block before ended with a lead
  while (i + 16 <= bytes.size()) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(x));
    if (high == 0 && !open) {
      i += 16;
      continue;
    }
    // Bytes as signed, less 0x80: C2-DF become 0x42-0x5F.
    const __m128i y = _mm_sub_epi8(x, c80);
    const unsigned lead =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(
            _mm_or_si128(_mm_cmplt_epi8(y, c2), _mm_cmpgt_epi8(y, df)),
            _mm_set1_epi8(-1))));
    const unsigned cont = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x, c0), c80)));
    if ((high & ~lead & ~cont) != 0) {
      // Three or four bytes, or a bad one: this block one sequence at a
      // time, from the lead left open; then on as before.
      size_t j = open ? i - 1 : i;
      while (j < i + 16) {
        char32_t cp = 0;
        const size_t n = Utf8SequenceAt(bytes, j, cp);
        if (n == 0) return false;
        j += n;
      }
      i = j;
      open = 0;
      continue;
    }
    if (cont != (((lead << 1) | open) & 0xFFFF)) return false;
    open = lead >> 15;
    i += 16;
  }
  if (open) --i;  // the lead of the sequence left open
#endif
  return IsUtf8From(bytes, i);
}

size_t LeadingMarkSize(Encoding e, std::string_view bytes) {
  return e == Encoding::kUtf8 && bytes.starts_with(kUtf8Mark) ? kUtf8Mark.size()
                                                              : 0;
}

Encoding RecognizeEncoding(std::string_view bytes) {
  return ToldEncoding(bytes).value_or(Encoding::kCp866);
}

std::optional<Encoding> ToldEncoding(std::string_view bytes) {
  // A byte-order mark says UTF-8 however broken what follows it is: its
  // broken bytes are kept as they are.
  if (bytes.starts_with(kUtf8Mark)) return Encoding::kUtf8;
  std::string_view text = bytes.substr(0, TextEnd(bytes));
  if (IsAscii(text)) return std::nullopt;
  if (IsUtf8(text)) return Encoding::kUtf8;
  const std::string sample = DetectorSample(text);
  std::unique_ptr<uchardet, void (*)(uchardet_t)> detector(uchardet_new(),
                                                           uchardet_delete);
  if (!detector) return std::nullopt;
  if (uchardet_handle_data(detector.get(), sample.data(), sample.size()) != 0)
    return std::nullopt;
  uchardet_data_end(detector.get());
  const std::string told = Folded(uchardet_get_charset(detector.get()));
  if (told == "koi8-r") return Encoding::kKoi8r;
  if (told == "windows-1251") return Encoding::kCp1251;
  if (told == "ibm866") return Encoding::kCp866;
  return std::nullopt;  // none of the three, or too little text to tell
}

}  // namespace kv::pc
