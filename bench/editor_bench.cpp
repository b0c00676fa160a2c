// The editor's own work for each key, as the processor time of the thread
// from the key's arrival to the next wait (the script console: no terminal
// output), on the 131 072-byte configuration and on the large document
// (20 MiB, 400 000 lines): Down, typing, Enter, Ctrl+Y, PgDn, Ctrl+End and
// Ctrl+Home, each a few hundred times from the middle of the document; the
// first screen (EditVC's entry to its first wait) after the load; Replace
// All of a word the large document holds 10 001 times, and its undo; a
// block of 100 000 lines marked and moved (F6), and its undo. Each runs
// once; the counters are microseconds (median and most of the keys).
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "document/document.h"
#include "editor/editor.h"
#include "large_document.h"
#include "platform/console/keynames.h"
#include "platform/console/script_console.h"
#include "platform/console/video.h"
#include "platform/process/errors.h"
#include "platform/process/pool.h"
#include "random_keys.h"
#include "shared.h"
#include "shell/state.h"
#include "widgets/widgets.h"

namespace {

double CpuMicros() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 +
         static_cast<double>(t.tv_nsec) / 1e3;
}

using kv::pc::RawKey;

// Resident and peak resident memory of the process, in bytes.
long StatusBytes(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string want = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(want, 0) == 0)
      return std::stol(line.substr(want.size())) * 1024;
  return 0;
}

RawKey Key(const char* name) { return *kv::pc::KeyOfName(name); }
RawKey Char(char c) { return {static_cast<unsigned char>(c), 0, false}; }

// The script console, with the processor time of each key: from the moment
// the editor has it to the moment it waits for the next.
class TimedConsole : public kv::pc::ScriptConsole {
 public:
  TimedConsole() : ScriptConsole(25, 80) {}
  std::vector<double> spent;  // per key, in order
  double since = -1;          // when the last key arrived
  double firstWait = -1;      // when the editor first waited
  RawKey WaitKey() override {
    const double now = CpuMicros();
    if (firstWait < 0) firstWait = now;
    if (since >= 0) spent.push_back(now - since);
    RawKey k = ScriptConsole::WaitKey();
    since = CpuMicros();
    return k;
  }
};

// The small benchmark document of the terminal harness (code page 866, CR LF).
const std::string& SmallPath() {
  struct Made {
    Made() {
      dir = std::filesystem::temp_directory_path() /
            ("kvbench-editor." + std::to_string(getpid()));
      std::filesystem::create_directories(dir);
      path = (dir / "korvel.cfg").string();
      const std::string command = "cd '" KVEDIT_SOURCE_DIR
                                  "/bench/harness' && python3 docgen.py '" +
                                  path + "' >/dev/null";
      if (std::system(command.c_str()) != 0) path.clear();
    }
    ~Made() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string path;
  };
  static Made made;
  return made.path;
}

struct Session {
  explicit Session(const std::string& path, bool utf8) {
    kv::pc::SetConsole(&console);
    kv::ResetSharedState();
    kv::SetPoolSize(4194304);
    kv::ScreenRows = 25;
    kv::pc::SetScreenSize(25);
    kv::TextLines.SetReadAs(utf8 ? std::optional(kv::pc::Encoding::kUtf8)
                                 : std::optional(kv::pc::Encoding::kCp866));
    const double t0 = CpuMicros();
    loaded = kv::LoadVC(path, kv::TextLines, kv::SectionList) == -1;
    load = CpuMicros() - t0;
  }
  ~Session() {
    kv::TextLines.Clear();
    kv::pc::SetConsole(nullptr);
  }
  // Runs the editor from line `line` over the queued keys until they run
  // out.
  void Run(int line) {
    kv::EditStart start;
    start.line = line;
    start.column = 1;
    console.since = -1;
    try {
      kv::EditVC("Edit: bench.cfg", kv::TextLines, kv::SectionList, start);
    } catch (const kv::ScriptEnd&) {
    }
  }
  TimedConsole console;
  bool loaded = false;
  double load = 0;
};

void Report(benchmark::State& state, std::vector<double> v,
            const std::string& name) {
  if (v.empty()) return;
  std::sort(v.begin(), v.end());
  state.counters[name + "_med_us"] = v[v.size() / 2];
  state.counters[name + "_max_us"] = v.back();
}

const std::string& PathOf(int which) {
  return which == 0 ? SmallPath() : kvbench::LargeDocumentPath();
}

// Each key n times from the document's middle; the key's times are those
// after the first (the first also pays for what the start left).
void Keys(benchmark::State& state, int which, std::vector<RawKey> keys, int n) {
  const std::string& path = PathOf(which);
  if (path.empty()) {
    state.SkipWithError("no document (python3?)");
    return;
  }
  for (auto _ : state) {
    Session s(path, which == 1);
    if (!s.loaded) {
      state.SkipWithError("not loaded");
      return;
    }
    for (int k = 0; k < n; ++k)
      for (const RawKey& key : keys) s.console.Press(key);
    s.Run(std::max(kv::TextLines.UBound() / 2, 1));
    std::vector<double> spent = s.console.spent;
    if (spent.size() > 1) spent.erase(spent.begin());
    Report(state, spent, "key");
    state.counters["load_us"] = s.load;
  }
}

void KeysSmall(benchmark::State& state, std::vector<RawKey> keys) {
  Keys(state, 0, std::move(keys), 300);
}
void KeysLarge(benchmark::State& state, std::vector<RawKey> keys) {
  Keys(state, 1, std::move(keys), 300);
}

#define KEY_BENCH(name, ...)                                           \
  BENCHMARK_CAPTURE(KeysSmall, name, std::vector<RawKey>{__VA_ARGS__}) \
      ->Iterations(1)                                                  \
      ->Unit(benchmark::kMillisecond);                                 \
  BENCHMARK_CAPTURE(KeysLarge, name, std::vector<RawKey>{__VA_ARGS__}) \
      ->Iterations(1)                                                  \
      ->Unit(benchmark::kMillisecond)

KEY_BENCH(down, Key("Down"));
KEY_BENCH(up, Key("Up"));
KEY_BENCH(typing, Char('x'));
KEY_BENCH(enter, Key("Enter"));
KEY_BENCH(ctrl_y, Key("Ctrl-Y"));
KEY_BENCH(pgdn, Key("PgDn"));
KEY_BENCH(ctrl_end_home, Key("Ctrl-End"), Key("Ctrl-Home"));
KEY_BENCH(undo_redo_typing, Char('x'), Key("Down"), Key("Ctrl-Z"),
          Key("Ctrl-R"));

// The first screen: the load, then EditVC's entry up to its first wait
// (the section list offered over the window).
void FirstScreen(benchmark::State& state, int which) {
  const std::string& path = PathOf(which);
  if (path.empty()) {
    state.SkipWithError("no document (python3?)");
    return;
  }
  std::vector<double> loads, firsts;
  const long before = StatusBytes("VmRSS");
  for (auto _ : state) {
    Session s(path, which == 1);
    state.counters["rss_loaded_mib"] =
        static_cast<double>(StatusBytes("VmRSS") - before) / 1048576;
    const double t0 = CpuMicros();
    try {
      kv::EditVC("Edit: bench.cfg", kv::TextLines, kv::SectionList);
    } catch (const kv::ScriptEnd&) {
    }
    firsts.push_back(s.console.firstWait - t0);
    state.counters["rss_entered_mib"] =
        static_cast<double>(StatusBytes("VmRSS") - before) / 1048576;
    loads.push_back(s.load);
  }
  Report(state, loads, "load");
  Report(state, firsts, "entry");
  state.counters["peak_over_start_mib"] =
      static_cast<double>(StatusBytes("VmHWM") - before) / 1048576;
}
BENCHMARK_CAPTURE(FirstScreen, small, 0)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstScreen, large, 1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The keys' times of one command: the key that does it, found as the
// longest of the run.
double Longest(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// F4 over the large document: "Schedule" (10 001 times, in either case)
// becomes "Timetable", the first match answered with All; then one Ctrl+Z
// puts the document back.
void BM_ReplaceAllLarge(benchmark::State& state) {
  const std::string& path = kvbench::LargeDocumentOrSkip(state);
  if (path.empty()) return;
  for (auto _ : state) {
    Session s(path, true);
    const std::string before = kv::DocumentBytes(kv::TextLines);
    auto type = [&](const std::string& text) {
      for (char c : text) s.console.Press(Char(c));
    };
    s.console.Press(Key("F4"));
    type("Schedule");
    s.console.Press(Key("Enter"));
    type("Timetable");
    s.console.Press(Key("Enter"));  // to the first match and its question
    s.console.Press(Key("Right"));
    const size_t all = 1 + 8 + 1 + 9 + 1 + 1;  // the keys up to " All "
    s.console.Press(Key("Enter"));
    s.console.Press(Key("Ctrl-Z"));
    s.Run(1);
    const std::vector<double>& spent = s.console.spent;
    if (spent.size() < all + 1) {
      state.SkipWithError("the keys did not all come");
      return;
    }
    state.counters["find_first_us"] = spent[all - 2];
    state.counters["replace_all_us"] = spent[all];
    if (spent.size() > all + 1) state.counters["undo_us"] = spent[all + 1];
    state.counters["back_as_loaded"] =
        kv::DocumentBytes(kv::TextLines) == before;
    state.counters["longest_us"] = Longest(spent);
  }
}
BENCHMARK(BM_ReplaceAllLarge)->Iterations(1)->Unit(benchmark::kMillisecond);

// A block of 100 000 lines of the large document, marked with F3 from line
// 1000 and Alt+L to line 100 999, moved by F6 before line 300 000, then
// undone.
void BM_MoveBlockLarge(benchmark::State& state) {
  const std::string& path = kvbench::LargeDocumentOrSkip(state);
  if (path.empty()) return;
  for (auto _ : state) {
    Session s(path, true);
    const std::string before = kv::DocumentBytes(kv::TextLines);
    auto go = [&](const std::string& line) {
      s.console.Press(Key("Alt-L"));
      for (char c : line) s.console.Press(Char(c));
      s.console.Press(Key("Enter"));
    };
    s.console.Press(Key("F3"));  // marking from line 1000
    go("100999");                // to line 100 999: 100 000 lines
    s.console.Press(Key("F3"));
    go("300000");
    const size_t f6 = 1 + 8 + 1 + 8;  // the keys before F6
    s.console.Press(Key("F6"));
    s.console.Press(Key("Ctrl-Z"));
    s.Run(1000);
    const std::vector<double>& spent = s.console.spent;
    if (spent.size() < f6 + 2) {
      state.SkipWithError("the keys did not all come");
      return;
    }
    state.counters["move_us"] = spent[f6];
    state.counters["undo_us"] = spent[f6 + 1];
    state.counters["back_as_loaded"] =
        kv::DocumentBytes(kv::TextLines) == before;
  }
}
BENCHMARK(BM_MoveBlockLarge)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Keys of the mix made one at a time as the editor asks, so that the
// queue holds none in advance; the resident memory every tenth of the way.
class RandomConsole : public kv::pc::ScriptConsole {
 public:
  RandomConsole(long keys, unsigned seed)
      : ScriptConsole(25, 80), left_(keys), every_(keys / 10), rng_(seed) {}
  std::vector<long> rss, charged;
  long last = 0, freeAtLast = 0, trimmedAtLast = 0;
  long Given() const { return given_; }
  RawKey WaitKey() override {
    if (Pending() == 0) {
      if (left_ == 0) {
        last = StatusBytes("VmRSS");  // still editing, after the last key
        freeAtLast = static_cast<long>(mallinfo2().fordblks);
        kv::GiveBackFreedMemory();
        trimmedAtLast = StatusBytes("VmRSS");
        throw kv::ScriptEnd{};
      }
      if (every_ > 0 && left_ % every_ == 0) {
        rss.push_back(StatusBytes("VmRSS"));
        charged.push_back(kv::PoolSize() - kv::FreeMemory());
      }
      --left_;
      ++given_;
      Press(mix_[rng_() % mix_.size()]);
    }
    return ScriptConsole::WaitKey();
  }

 private:
  long left_, every_, given_ = 0;
  std::mt19937 rng_;
  std::vector<RawKey> mix_ = kvtest::RandomKeyMix();
};

// 10^6 keys (KVBENCH_KEYS) of the mix over the 131 072-byte document with
// the 4 MiB pool: the resident memory at the end is to stay within the
// document's size then, the pool and 1 MiB over what the process held
// before the document was read.
void BM_RandomKeysMemory(benchmark::State& state) {
  const std::string& path = SmallPath();
  const char* keys = std::getenv("KVBENCH_KEYS");
  const long n = keys ? std::atol(keys) : 1000000;
  for (auto _ : state) {
    RandomConsole console(n, 4711);
    kv::pc::SetConsole(&console);
    kv::ResetSharedState();
    kv::SetPoolSize(4194304);
    kv::ScreenRows = 25;
    kv::pc::SetScreenSize(25);
    const long before = StatusBytes("VmRSS");
    kv::TextLines.SetReadAs(kv::pc::Encoding::kCp866);
    if (kv::LoadVC(path, kv::TextLines, kv::SectionList) != -1) {
      state.SkipWithError("not loaded");
      return;
    }
    // The editor is started again whenever a key left it (Ctrl+Q, Ctrl+X
    // and F10 are not in the mix, but a pop-up's own keys may be).
    int runs = 0;
    for (; console.Given() < n && runs < 1000; ++runs) {
      try {
        kv::EditVC("Edit: bench.cfg", kv::TextLines, kv::SectionList);
      } catch (const kv::ScriptEnd&) {
        break;
      }
    }
    state.counters["keys"] = console.Given();
    state.counters["runs"] = runs;
    for (size_t i = 0; i < console.charged.size(); ++i)
      state.counters["charged_" + std::to_string(i) + "0pc_kib"] =
          console.charged[i] / 1024;
    const long end = console.last;
    // Where it lies: what the pool is charged, what the heap holds in use
    // and free, and what is mapped on its own.
    const struct mallinfo2 mi = mallinfo2();
    state.counters["charged_kib"] = (kv::PoolSize() - kv::FreeMemory()) / 1024;
    state.counters["heap_used_kib"] = static_cast<double>(mi.uordblks) / 1024;
    state.counters["heap_free_kib"] = static_cast<double>(mi.fordblks) / 1024;
    state.counters["mapped_kib"] = static_cast<double>(mi.hblkhd) / 1024;
    const long doc = static_cast<long>(kv::DocumentBytes(kv::TextLines).size());
    state.counters["rss_before_kib"] = before / 1024;
    for (size_t i = 0; i < console.rss.size(); ++i)
      state.counters["rss_" + std::to_string(i) + "0pc_kib"] =
          console.rss[i] / 1024;
    state.counters["rss_end_kib"] = end / 1024;
    state.counters["rss_after_kib"] = StatusBytes("VmRSS") / 1024;
    state.counters["free_at_last_kib"] = console.freeAtLast / 1024;
    state.counters["trimmed_at_last_kib"] = console.trimmedAtLast / 1024;
    state.counters["peak_kib"] = StatusBytes("VmHWM") / 1024;
    state.counters["document_end_kib"] = doc / 1024;
    state.counters["limit_kib"] = (before + doc + 4194304 + 1048576) / 1024;
    state.counters["within"] = end <= before + doc + 4194304 + 1048576;
    kv::TextLines.Clear();
    kv::pc::SetConsole(nullptr);
  }
}
BENCHMARK(BM_RandomKeysMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

namespace {

// The window's rows painted from the document, as a page key repaints
// them: each line's characters decoded and drawn into the video array.
void PaintRows(benchmark::State& state, int which) {
  const std::string& path = PathOf(which);
  if (path.empty()) {
    state.SkipWithError("no document (python3?)");
    return;
  }
  Session s(path, which == 1);
  const int top = kv::TextLines.UBound() / 2;
  for (auto _ : state)
    for (int row = 2; row <= 24; ++row)
      kv::DrawLineVC(row, 1, kv::LineChars(kv::TextLines, top + row), 0, 80, 0);
}
BENCHMARK_CAPTURE(PaintRows, small, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaintRows, large, 1)->Unit(benchmark::kMicrosecond);

}  // namespace
