// FindInLines over a whole document as the editor's search runs it, against
// memchr over the same bytes: the 131 072-byte configuration in code page
// 866, and the large document (20 MiB, 400 000 lines of UTF-8).
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/document.h"
#include "large_document.h"
#include "platform/text/cp866.h"
#include "platform/text/encoding.h"
#include "platform/text/text.h"

namespace {

// Upper bound for the bytes DocumentBytes makes; the result may fall short of it by less than one
// line.
constexpr size_t kDocumentBytes = 131072;

// A configuration document of Latin settings and Russian comments in code
// page 866 with CR LF ends, the last line holding the marker.
std::string DocumentBytes() {
  const char* texts[] = {
      "=== Сервер %d ===",
      "Address       mail.example.org:%d",
      "Password      secret%d   ; пароль сессии, не показывать",
      "SessionLimit  %d ; предел сессий сервера основной линии",
      "; Сервер основной: сессии по расписанию, повтор через %d минут",
      "SetOption     Hold Crash Direct ; опции почты %d",
      "Inbound       /var/spool/in/%d",
      "",
      "; Строка комментария: адрес сервера %d и его параметры",
      "Route         2:5020/%d.1 ; маршрут через узел",
  };
  const std::string last =
      kv::pc::Cp866OfUtf8("SessionFinal  yes ; завершение конфигурации");
  std::string out;
  for (int i = 0;; ++i) {
    char buf[128];
    // The format itself is converted first, so each Cyrillic letter takes one byte in buf, while
    // the digits put in for %d are the same in both encodings. The empty text has no %d, and the
    // spare argument is then ignored.
    std::snprintf(buf, sizeof buf, kv::pc::Cp866OfUtf8(texts[i % 10]).c_str(),
                  i);
    const std::string line = std::string(buf) + "\r\n";
    // Room for the marker line is kept back before each line is added: its 43 characters take 43
    // bytes in code page 866, plus 2 for CR LF. The loop therefore stops at the first line that
    // would carry out past 131072 - 45 = 131027 bytes.
    if (out.size() + line.size() + last.size() + 2 > kDocumentBytes) break;
    out += line;
  }
  out += last + "\r\n";
  return out;
}

// A document read from bytes in e, as the editor holds it.
kv::Document* Read(const std::string& path, kv::pc::Encoding e) {
  auto* doc = new kv::Document;
  doc->SetReadAs(e);
  kv::TextArray sections(45, "");
  kv::ReadDocument(path, *doc, sections);
  return doc;
}

const kv::Document& Small() {
  static kv::Document* doc = [] {
    const auto path = std::filesystem::temp_directory_path() /
                      ("kvbench-find." + std::to_string(getpid()));
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Read opens it.
    std::ofstream(path, std::ios::binary) << DocumentBytes();
    kv::Document* d = Read(path.string(), kv::pc::Encoding::kCp866);
    std::filesystem::remove(path);
    return d;
  }();
  return *doc;
}

// Null when the large document could not be made, so callers must test it. It is read on the first
// call only, which leaves a run filtered to the small benchmarks without that cost.
const kv::Document* Large() {
  static kv::Document* doc =
      kvbench::LargeDocumentPath().empty()
          ? nullptr
          : Read(kvbench::LargeDocumentPath(), kv::pc::Encoding::kUtf8);
  return doc;
}

// Lines are numbered from 1 to UBound inclusive. The sum covers what Content returns, the same
// bytes MemchrBlock joins, so the rates of the searches and of the references share one measure.
size_t Bytes(const kv::Document& doc) {
  size_t n = 0;
  for (int i = 1; i <= doc.UBound(); ++i) n += doc.Content(i).size();
  return n;
}

void RunLines(benchmark::State& state, const kv::Document* doc,
              const char* pattern, int expected) {
  if (!doc) {
    state.SkipWithError("no large document (python3?)");
    return;
  }
  // The pattern is UTF-8 from this source whatever the document's encoding, so it is decoded to
  // characters once, outside the timing.
  const std::u32string chars =
      kv::pc::DecodeChars(kv::pc::Encoding::kUtf8, pattern);
  const int last = doc->UBound();
  int at = 0;
  // An untimed search checks the line number first, 0 standing for no match. After SkipWithError
  // the timed loop below does not run, so a wrong answer never yields a figure.
  if (kv::FindInLines(*doc, 1, last, chars, at) != expected)
    state.SkipWithError("wrong result");
  for (auto _ : state)
    benchmark::DoNotOptimize(kv::FindInLines(*doc, 1, last, chars, at));
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * Bytes(*doc)));
  state.counters["lines"] = last;
}

// The case differs from the document's: "SessionFinal", "Sentinel".
void BM_FindInLinesLastLine(benchmark::State& state) {
  RunLines(state, &Small(), "sessionfinal", Small().UBound());
}
void BM_FindInLinesNeverFound(benchmark::State& state) {
  // The first word does occur in the document, in both cases, but never with the second after it,
  // so the search meets partial matches and still has to go through every line.
  RunLines(state, &Small(), "сервер резервный", 0);
}
void BM_FindInLinesLarge_NearTheEnd(benchmark::State& state) {
  RunLines(state, Large(), "sentinel", kvbench::kLargeWordLine);
}
void BM_FindInLinesLarge_NeverFound(benchmark::State& state) {
  RunLines(state, Large(), "сервер резервный", 0);
}

// The reference: one memchr for an absent byte over the same bytes held as
// one block, and the same line by line.
void MemchrBlock(benchmark::State& state, const kv::Document* doc) {
  if (!doc) {
    state.SkipWithError("no large document (python3?)");
    return;
  }
  std::string block;
  // Reserving the full size up front keeps the appends from reallocating the block.
  block.reserve(Bytes(*doc));
  for (int i = 1; i <= doc->UBound(); ++i) block.append(doc->Content(i));
  for (auto _ : state) {
    // Handing the pointer over makes the compiler assume the bytes may have changed, so memchr is
    // run again on each pass instead of once for all.
    benchmark::DoNotOptimize(block.data());
    benchmark::DoNotOptimize(std::memchr(block.data(), 0x01, block.size()));
  }
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * block.size()));
}
void BM_MemchrBlock(benchmark::State& state) { MemchrBlock(state, &Small()); }
void BM_MemchrBlockLarge(benchmark::State& state) {
  MemchrBlock(state, Large());
}

// Unlike MemchrBlock, this pays for a Content call and a memchr start on each line, so the gap
// between the two is the cost of going line by line.
void BM_MemchrLines(benchmark::State& state) {
  const kv::Document& doc = Small();
  for (auto _ : state) {
    for (int i = 1; i <= doc.UBound(); ++i) {
      const std::string_view line = doc.Content(i);
      benchmark::DoNotOptimize(line.data());
      benchmark::DoNotOptimize(std::memchr(line.data(), 0x01, line.size()));
    }
  }
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * Bytes(doc)));
}

BENCHMARK(BM_FindInLinesLastLine);
BENCHMARK(BM_FindInLinesNeverFound);
BENCHMARK(BM_MemchrBlock);
BENCHMARK(BM_MemchrLines);
BENCHMARK(BM_FindInLinesLarge_NearTheEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindInLinesLarge_NeverFound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemchrBlockLarge)->Unit(benchmark::kMillisecond);

}  // namespace
