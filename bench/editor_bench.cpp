// The editor's own work for each key, as the processor time of the thread
// from the key's arrival to the next wait (the script console: no terminal
// output), on the 131 072-byte configuration and on the large document
// (20 MiB, 400 000 lines): Down, typing, Enter, Ctrl+Y, PgDn, Ctrl+End and
// Ctrl+Home, each a few hundred times from the middle of the document; the
// first screen (EditVC's entry to its first wait) after the load; Replace
// All of a word the large document holds 10 001 times, and its undo; a
// block of 100 000 lines marked and moved (F6), and its undo. Each runs
// once; the counters are microseconds (median and most of the keys).
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/document.h"
#include "editor/editor.h"
#include "large_document.h"
#include "platform/errors.h"
#include "platform/keynames.h"
#include "platform/pool.h"
#include "platform/script_console.h"
#include "platform/video.h"
#include "shared.h"
#include "shell/state.h"

namespace {

double CpuMicros() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

using kv::pc::RawKey;

RawKey Key(const char* name) { return *kv::pc::KeyOfName(name); }
RawKey Char(char c) { return {static_cast<unsigned char>(c), 0, false}; }

// The script console, with the processor time of each key: from the moment
// the editor has it to the moment it waits for the next.
class TimedConsole : public kv::pc::ScriptConsole {
 public:
  TimedConsole() : ScriptConsole(25, 80) {}
  std::vector<double> spent;  // per key, in order
  double since = -1;          // when the last key arrived
  RawKey WaitKey() override {
    const double now = CpuMicros();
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
void Keys(benchmark::State& state, int which, std::vector<RawKey> keys,
          int n) {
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
  for (auto _ : state) {
    Session s(path, which == 1);
    const double t0 = CpuMicros();
    try {
      kv::EditVC("Edit: bench.cfg", kv::TextLines, kv::SectionList);
    } catch (const kv::ScriptEnd&) {
    }
    firsts.push_back(s.console.since - t0);
    loads.push_back(s.load);
  }
  Report(state, loads, "load");
  Report(state, firsts, "entry");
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
  const std::string& path = kvbench::LargeDocumentPath();
  if (path.empty()) {
    state.SkipWithError("no large document (python3?)");
    return;
  }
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
  const std::string& path = kvbench::LargeDocumentPath();
  if (path.empty()) {
    state.SkipWithError("no large document (python3?)");
    return;
  }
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
