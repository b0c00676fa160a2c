// What a save would change: the line diff and the whole comparison of the
// save's bytes with the file's, on the shapes that cost the most.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/changes.h"
#include "large_document.h"

namespace {

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> lines;
  for (int k = 0; k < n; ++k) lines.push_back("Setting" + std::to_string(k));
  return lines;
}

void Diff(benchmark::State& state, const std::vector<std::string>& a,
          const std::vector<std::string>& b) {
  const std::vector<std::string_view> va(a.begin(), a.end());
  const std::vector<std::string_view> vb(b.begin(), b.end());
  bool paired = false;
  for (auto _ : state) benchmark::DoNotOptimize(kv::DiffLines(va, vb, paired));
  state.counters["paired"] = paired;
}

// Every other line changed: the shortest diff's worst shape, found whole
// at 2 000 lines, past the bound at 200 000.
void BM_DiffLines_EveryOtherLine(benchmark::State& state) {
  const std::vector<std::string> a = Numbered(static_cast<int>(state.range(0)));
  std::vector<std::string> b = a;
  for (size_t k = 1; k < b.size(); k += 2) b[k] += "x";
  Diff(state, a, b);
}
BENCHMARK(BM_DiffLines_EveryOtherLine)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

// An edit as a user makes it: twenty lines changed and a block of fifty
// put in, over 400 000 lines.
void BM_DiffLines_AFewChanges(benchmark::State& state) {
  const std::vector<std::string> a = Numbered(400000);
  std::vector<std::string> b = a;
  b.insert(b.begin() + 200000, 50, "new");
  for (int k = 0; k < 20; ++k) b[k * 20000] += "x";
  Diff(state, a, b);
}
BENCHMARK(BM_DiffLines_AFewChanges)->Unit(benchmark::kMillisecond);

// The 20 MiB document with one line changed: both cut into lines, compared,
// the summary's facts counted.
void BM_CompareSave_LargeDocument(benchmark::State& state) {
  const std::string& path = kvbench::LargeDocumentOrSkip(state);
  if (path.empty()) return;
  std::stringstream s;
  s << std::ifstream(path, std::ios::binary).rdbuf();
  const std::string disk = s.str();
  std::string written = disk;
  written.insert(written.size() / 2, "x");
  for (auto _ : state)
    benchmark::DoNotOptimize(kv::CompareSave(
        written, disk, kv::pc::Encoding::kUtf8, kv::pc::Encoding::kUtf8));
}
BENCHMARK(BM_CompareSave_LargeDocument)->Unit(benchmark::kMillisecond);

}  // namespace
