// FindText over a whole document line by line, and FindInLines over it as
// the editor's search runs it, against memchr over the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/document.h"
#include "platform/cp866.h"

namespace {

constexpr size_t kDocumentBytes = 131072;  // the largest document, CR LF kept

// A configuration document of Latin settings and Russian comments, as the
// editor holds it: 80-column lines, the last one holding the marker.
const std::vector<std::string>& Document() {
  static const std::vector<std::string> lines = [] {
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
    std::vector<std::string> out;
    size_t bytes = 0;
    const std::string last = "SessionFinal  yes ; завершение конфигурации";
    for (int i = 0; bytes + 82 + last.size() + 2 <= kDocumentBytes; ++i) {
      char buf[128];
      std::snprintf(buf, sizeof buf, kv::pc::Cp866OfUtf8(texts[i % 10]).c_str(),
                    i);
      std::string line = buf;
      line.resize(80, ' ');
      bytes += std::string(buf).size() + 2;
      out.push_back(line);
    }
    std::string tail = kv::pc::Cp866OfUtf8(last);
    tail.resize(80, ' ');
    out.push_back(tail);
    return out;
  }();
  return lines;
}

int SearchLines(const std::string& pattern) {
  for (const auto& line : Document())
    if (int p = kv::FindText(1, line, pattern)) return p;
  return 0;
}

void Run(benchmark::State& state, const std::string& pattern, int expected) {
  if (SearchLines(pattern) != expected) state.SkipWithError("wrong result");
  for (auto _ : state) benchmark::DoNotOptimize(SearchLines(pattern));
  state.SetBytesProcessed(state.iterations() * Document().size() * 80);
  state.counters["lines"] = static_cast<double>(Document().size());
}

void BM_FindTextLastLine(benchmark::State& state) {
  Run(state, kv::pc::Cp866OfUtf8("sessionfinal"), 1);
}

void BM_FindTextNeverFound(benchmark::State& state) {
  Run(state, kv::pc::Cp866OfUtf8("сервер резервный"), 0);
}

// The document as the editor holds it.
const kv::TextArray& Lines() {
  static kv::TextArray* lines = [] {
    auto* a = new kv::TextArray(80, std::string(80, ' '));
    a->Dim(static_cast<int>(Document().size()));
    for (size_t i = 0; i < Document().size(); ++i)
      (*a)[static_cast<int>(i) + 1] = Document()[i];
    return a;
  }();
  return *lines;
}

void RunLines(benchmark::State& state, const std::string& pattern,
              int expected) {
  const int last = Lines().UBound();
  int at = 0;
  if (kv::FindInLines(Lines(), 1, last, pattern, at) != expected)
    state.SkipWithError("wrong result");
  for (auto _ : state)
    benchmark::DoNotOptimize(kv::FindInLines(Lines(), 1, last, pattern, at));
  state.SetBytesProcessed(state.iterations() * Document().size() * 80);
}

void BM_FindInLinesLastLine(benchmark::State& state) {
  RunLines(state, kv::pc::Cp866OfUtf8("sessionfinal"), Lines().UBound());
}

void BM_FindInLinesNeverFound(benchmark::State& state) {
  RunLines(state, kv::pc::Cp866OfUtf8("сервер резервный"), 0);
}

// The reference: one memchr for an absent byte over the same bytes, held as
// one block, and the same line by line.
void BM_MemchrBlock(benchmark::State& state) {
  std::string block;
  for (const auto& line : Document()) block += line;
  for (auto _ : state) {
    benchmark::DoNotOptimize(block.data());
    benchmark::DoNotOptimize(std::memchr(block.data(), 0x01, block.size()));
  }
  state.SetBytesProcessed(state.iterations() * block.size());
}

void BM_MemchrLines(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& line : Document()) {
      benchmark::DoNotOptimize(line.data());
      benchmark::DoNotOptimize(std::memchr(line.data(), 0x01, line.size()));
    }
  }
  state.SetBytesProcessed(state.iterations() * Document().size() * 80);
}

BENCHMARK(BM_FindTextLastLine);
BENCHMARK(BM_FindTextNeverFound);
BENCHMARK(BM_FindInLinesLastLine);
BENCHMARK(BM_FindInLinesNeverFound);
BENCHMARK(BM_MemchrBlock);
BENCHMARK(BM_MemchrLines);

}  // namespace
