// LoadVC and SaveVC (unchanged, and with one line edited) on the benchmark
// document of 131 072 bytes, each beside a reference: the same file read with
// one read call, the same bytes written with one write call and one fsync;
// and a save of the bytes the file already holds. The same in UTF-8: that
// document read as UTF-8, and a Russian one of 131 072 characters in code
// page 866 and in UTF-8; and the recognition of the encoding on each. Then
// the same on the large document (20 MiB, 400 000 lines of UTF-8).
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "document/document.h"
#include "editor/editor.h"
#include "large_document.h"
#include "platform/console/script_console.h"
#include "platform/console/video.h"
#include "platform/text/cp866.h"
#include "platform/text/encoding.h"
#include "shared.h"

namespace {

constexpr size_t kBytes = 131072;

// A mail configuration of exactly kBytes: comments, settings with tabs,
// blank lines and a header every forty lines.
std::string Document() {
  std::string doc;
  for (int n = 1;; ++n) {
    std::string line;
    if (n % 40 == 4)
      line = "=== Section " + std::to_string(n / 40 + 1) + " ===";
    else if (n % 7 == 0)
      line = "";
    else if (n % 3 == 0)
      line = "; A comment that explains the setting below it, line " +
             std::to_string(n);
    else
      line = "Setting" + std::to_string(n) + "\t= value " +
             std::string(static_cast<size_t>(n % 30), 'x') + "   ";
    if (doc.size() + line.size() + 2 > kBytes) {
      doc += std::string(kBytes - doc.size() - 2, 'z') + "\r\n";
      return doc;
    }
    doc += line + "\r\n";
  }
}

// kBytes of code page 866 with Russian comments and settings, CR LF ends.
std::string RussianDocument() {
  const std::string comment =
      kv::pc::Cp866OfUtf8("; Настройка почтового узла и его адреса, строка ");
  const std::string setting = kv::pc::Cp866OfUtf8("Узел");
  const std::string value = kv::pc::Cp866OfUtf8(" = Москва, Россия ");
  std::string doc;
  for (int n = 1;; ++n) {
    std::string line;
    if (n % 40 == 4)
      line = kv::pc::Cp866OfUtf8("=== Раздел ") + std::to_string(n / 40 + 1) +
             " ===";
    else if (n % 7 == 0)
      line = "";
    else if (n % 3 == 0)
      line = comment + std::to_string(n);
    else
      line = setting + std::to_string(n) + "\t" + value +
             std::string(static_cast<size_t>(n % 30), '\xE6');
    if (doc.size() + line.size() + 2 > kBytes) {
      doc += std::string(kBytes - doc.size() - 2, '\xA6') + "\r\n";
      return doc;
    }
    doc += line + "\r\n";
  }
}

struct Fixture {
  Fixture() {
    dir = std::filesystem::temp_directory_path() /
          ("kvbench." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    path = (dir / "mail.cfg").string();
    std::ofstream(path, std::ios::binary) << Document();
    russian866 = (dir / "russian866.cfg").string();
    russianUtf8 = (dir / "russian-utf8.cfg").string();
    const std::string russian = RussianDocument();
    std::ofstream(russian866, std::ios::binary) << russian;
    std::ofstream(russianUtf8, std::ios::binary)
        << kv::pc::Encode(kv::pc::Encoding::kUtf8, russian);
    kv::pc::SetConsole(&console);
    kv::pc::SetScreenSize(25);
    kv::ScreenRows = 25;
  }
  ~Fixture() {
    kv::pc::SetConsole(nullptr);
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::string path, russian866, russianUtf8;
  kv::pc::ScriptConsole console;
};

Fixture& Files() {
  static Fixture f;
  return f;
}

void BM_LoadVC(benchmark::State& state) {
  kv::Document lines;
  kv::TextArray sections(45, "");
  for (auto _ : state) {
    lines.Clear();
    sections.Dim(0);
    if (kv::LoadVC(Files().path, lines, sections) != -1)
      state.SkipWithError("LoadVC failed");
    benchmark::DoNotOptimize(lines.Content(1));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
  state.counters["lines"] = lines.UBound();
}
BENCHMARK(BM_LoadVC)->Unit(benchmark::kMicrosecond);

// The references the loads and saves are measured beside: the file's
// `size` bytes read at once, and the bytes a save writes written plainly
// over the file `out` with one fsync.
void TimeOneRead(benchmark::State& state, const std::string& path,
                 size_t size) {
  std::string buffer(size + 1, '\0');
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDONLY);
    size_t got = 0;
    while (got < size) {
      const ssize_t n = read(fd, buffer.data() + got, buffer.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    close(fd);
    if (got != size) state.SkipWithError("short read");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void TimeOneWriteAndFsync(benchmark::State& state, const std::string& source,
                          const std::string& out) {
  kv::Document lines;
  kv::TextArray sections(45, "");
  kv::LoadVC(source, lines, sections);
  const std::string bytes = kv::DocumentBytes(lines);
  for (auto _ : state) {
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (write(fd, bytes.data(), bytes.size()) !=
            static_cast<ssize_t>(bytes.size()) ||
        fsync(fd) != 0)
      state.SkipWithError("write failed");
    close(fd);
  }
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_LoadReference_OneRead(benchmark::State& state) {
  TimeOneRead(state, Files().path, kBytes);
}
BENCHMARK(BM_LoadReference_OneRead)->Unit(benchmark::kMicrosecond);

// Outside the timing, one byte near the end of the file saved last is
// changed: a save of the same document finds it different only after
// comparing nearly all of it, and then writes it, as a save with an edit
// near the end does.
void Spoil(benchmark::State& state, const std::string& path) {
  state.PauseTiming();
  int fd = open(path.c_str(), O_WRONLY);
  if (fd >= 0) {
    off_t end = lseek(fd, 0, SEEK_END);
    if (end < 3 || pwrite(fd, "#", 1, end - 3) != 1)
      state.SkipWithError("file not spoilt");
    close(fd);
  }
  state.ResumeTiming();
}

void BM_SaveVC(benchmark::State& state) {
  kv::Document lines;
  kv::TextArray sections(45, "");
  kv::LoadVC(Files().path, lines, sections);
  std::string out = (Files().dir / "saved.cfg").string();
  for (auto _ : state) {
    Spoil(state, out);
    if (kv::SaveVC(out, lines) != -1) state.SkipWithError("SaveVC failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(
      state.iterations() * std::filesystem::file_size(out)));
}
BENCHMARK(BM_SaveVC)->Unit(benchmark::kMicrosecond);

void BM_SaveVC_NothingNew(benchmark::State& state) {
  // The file already holds the document: compared whole and synced, not
  // written.
  kv::Document lines;
  kv::TextArray sections(45, "");
  kv::LoadVC(Files().path, lines, sections);
  std::string out = (Files().dir / "same.cfg").string();
  kv::SaveVC(out, lines);
  for (auto _ : state)
    if (kv::SaveVC(out, lines) != -1) state.SkipWithError("SaveVC failed");
  state.SetBytesProcessed(static_cast<int64_t>(
      state.iterations() * std::filesystem::file_size(out)));
}
BENCHMARK(BM_SaveVC_NothingNew)->Unit(benchmark::kMicrosecond);

void BM_SaveVC_OneLineEdited(benchmark::State& state) {
  // The usual save: one line changed, every other written as it was read.
  kv::Document lines;
  kv::TextArray sections(45, "");
  kv::LoadVC(Files().path, lines, sections);
  const int middle = lines.UBound() / 2;
  lines.SetRef(middle, lines.Store("Setting changed", lines.End(middle),
                                   kv::LineKind::kRead));
  std::string out = (Files().dir / "edited.cfg").string();
  for (auto _ : state) {
    Spoil(state, out);
    if (kv::SaveVC(out, lines) != -1) state.SkipWithError("SaveVC failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(
      state.iterations() * std::filesystem::file_size(out)));
}
BENCHMARK(BM_SaveVC_OneLineEdited)->Unit(benchmark::kMicrosecond);

void BM_SaveReference_OneWriteAndFsync(benchmark::State& state) {
  TimeOneWriteAndFsync(state, Files().path,
                       (Files().dir / "plain.cfg").string());
}
BENCHMARK(BM_SaveReference_OneWriteAndFsync)->Unit(benchmark::kMicrosecond);

// ---- The encodings: each document as code page 866 and as UTF-8, named
// (no recognition), and the recognition alone.

const std::string& Named(int which) {
  return which == 0   ? Files().path
         : which == 1 ? Files().russian866
                      : Files().russianUtf8;
}

void LoadAs(benchmark::State& state, int which,
            std::optional<kv::pc::Encoding> e) {
  kv::Document lines;
  kv::TextArray sections(45, "");
  lines.SetReadAs(e);
  for (auto _ : state) {
    lines.Clear();
    sections.Dim(0);
    if (kv::LoadVC(Named(which), lines, sections) != -1)
      state.SkipWithError("LoadVC failed");
    benchmark::DoNotOptimize(lines.Content(1));
  }
  state.SetBytesProcessed(static_cast<int64_t>(
      state.iterations() * std::filesystem::file_size(Named(which))));
  state.counters["lines"] = lines.UBound();
}

void SaveAs(benchmark::State& state, int which, kv::pc::Encoding e,
            bool edited) {
  kv::Document lines;
  kv::TextArray sections(45, "");
  lines.SetReadAs(e);
  kv::LoadVC(Named(which), lines, sections);
  if (edited) {
    const int middle = lines.UBound() / 2;
    const std::string line =
        kv::pc::Encode(e, kv::pc::Cp866OfUtf8("Узел изменён"));
    lines.SetRef(middle,
                 lines.Store(line, lines.End(middle), kv::LineKind::kRead));
  }
  std::string out = (Files().dir / "saved-as.cfg").string();
  for (auto _ : state) {
    Spoil(state, out);
    if (kv::SaveVC(out, lines) != -1) state.SkipWithError("SaveVC failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(
      state.iterations() * std::filesystem::file_size(out)));
}

using kv::pc::Encoding;
BENCHMARK_CAPTURE(LoadAs, ascii_cp866, 0, Encoding::kCp866)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LoadAs, ascii_utf8, 0, Encoding::kUtf8)
    ->Unit(benchmark::kMicrosecond);
// Recognised, as the program starts with no encoding named.
BENCHMARK_CAPTURE(LoadAs, ascii_recognised, 0, std::nullopt)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LoadAs, russian_cp866_recognised, 1, std::nullopt)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LoadAs, russian_utf8_recognised, 2, std::nullopt)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LoadAs, russian_cp866, 1, Encoding::kCp866)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LoadAs, russian_utf8, 2, Encoding::kUtf8)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SaveAs, ascii_cp866, 0, Encoding::kCp866, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SaveAs, ascii_utf8, 0, Encoding::kUtf8, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SaveAs, russian_cp866, 1, Encoding::kCp866, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SaveAs, russian_utf8, 2, Encoding::kUtf8, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SaveAs, russian_cp866_one_line_edited, 1, Encoding::kCp866,
                  true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SaveAs, russian_utf8_one_line_edited, 2, Encoding::kUtf8,
                  true)
    ->Unit(benchmark::kMicrosecond);

void Recognize(benchmark::State& state, int which) {
  std::ifstream in(Named(which), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)),
                    std::istreambuf_iterator<char>());
  for (auto _ : state)
    benchmark::DoNotOptimize(kv::pc::RecognizeEncoding(bytes));
}
BENCHMARK_CAPTURE(Recognize, ascii, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Recognize, russian_cp866, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Recognize, russian_utf8, 2)->Unit(benchmark::kMicrosecond);

// ---- The large document: read recognised (as the program starts) and
// named, saved after an edit near its end and with one line edited in the
// middle, beside one read and one write with fsync of its bytes.

void LoadLarge(benchmark::State& state, std::optional<kv::pc::Encoding> e) {
  const std::string& path = kvbench::LargeDocumentOrSkip(state);
  kv::Document lines;
  kv::TextArray sections(45, "");
  for (auto _ : state) {
    lines.Clear();
    lines.SetReadAs(e);
    sections.Dim(0);
    if (kv::LoadVC(path, lines, sections) != -1 ||
        lines.UBound() != kvbench::kLargeLines)
      state.SkipWithError("LoadVC failed");
  }
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * kvbench::kLargeBytes));
  state.counters["sections"] = sections.UBound();
}
BENCHMARK_CAPTURE(LoadLarge, recognised, std::nullopt)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadLarge, utf8, Encoding::kUtf8)
    ->Unit(benchmark::kMillisecond);

void BM_LoadLargeReference_OneRead(benchmark::State& state) {
  const std::string& path = kvbench::LargeDocumentOrSkip(state);
  if (!path.empty()) TimeOneRead(state, path, kvbench::kLargeBytes);
}
BENCHMARK(BM_LoadLargeReference_OneRead)->Unit(benchmark::kMillisecond);

void SaveLarge(benchmark::State& state, bool edited) {
  const std::string& path = kvbench::LargeDocumentOrSkip(state);
  kv::Document lines;
  kv::TextArray sections(45, "");
  lines.SetReadAs(std::nullopt);
  kv::LoadVC(path, lines, sections);
  if (edited) {
    const int middle = lines.UBound() / 2;
    lines.SetRef(middle, lines.Store("Setting = changed", lines.End(middle),
                                     kv::LineKind::kRead));
  }
  std::string out = (Files().dir / "large-saved.cfg").string();
  for (auto _ : state) {
    Spoil(state, out);
    if (kv::SaveVC(out, lines) != -1) state.SkipWithError("SaveVC failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(
      state.iterations() * std::filesystem::file_size(out)));
  std::filesystem::remove(out);
}
BENCHMARK_CAPTURE(SaveLarge, unchanged, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SaveLarge, one_line_edited, true)
    ->Unit(benchmark::kMillisecond);

void BM_SaveLargeReference_OneWriteAndFsync(benchmark::State& state) {
  const std::string& path = kvbench::LargeDocumentOrSkip(state);
  if (path.empty()) return;
  const std::string out = (Files().dir / "large-plain.cfg").string();
  TimeOneWriteAndFsync(state, path, out);
  std::filesystem::remove(out);
}
BENCHMARK(BM_SaveLargeReference_OneWriteAndFsync)
    ->Unit(benchmark::kMillisecond);

}  // namespace
