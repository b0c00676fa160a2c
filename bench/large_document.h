// The large benchmark document (20 MiB, 400 000 lines of UTF-8, made by
// harness/docgen.py), written once into a folder of the run's own that goes
// when the run ends.
#pragma once

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kvbench {

constexpr size_t kLargeBytes = 20 * 1024 * 1024;
constexpr int kLargeLines = 400000;
constexpr int kLargeWordLine = 399998;  // where "Sentinel" stands

// Empty when the document could not be made (no python3).
inline const std::string& LargeDocumentPath() {
  struct Made {
    Made() {
      dir = std::filesystem::temp_directory_path() /
            ("kvbench-large." + std::to_string(getpid()));
      std::filesystem::create_directories(dir);
      const std::string file = (dir / "large.cfg").string();
      const std::string command = "python3 '" KVEDIT_SOURCE_DIR
                                  "/bench/harness/docgen.py' --large '" +
                                  file + "' >/dev/null";
      if (std::system(command.c_str()) == 0 &&
          std::filesystem::file_size(file) == kLargeBytes)
        path = file;
    }
    ~Made() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string path;
  };
  static Made made;
  return made.path;
}

// The document's path for a benchmark that needs it; empty, with the
// benchmark marked skipped, when it could not be made.
inline const std::string& LargeDocumentOrSkip(benchmark::State& state) {
  const std::string& path = LargeDocumentPath();
  if (path.empty()) state.SkipWithError("no large document (python3?)");
  return path;
}

}  // namespace kvbench
