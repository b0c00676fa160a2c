// The benchmarks run in a folder of their own, as HOME, TMPDIR and the
// working folder: the editor's runs end when their keys do, with unsaved
// changes, and the emergency copies that writes must not reach the
// machine's own folders.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct BenchHome {
  BenchHome() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kvbench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    setenv("HOME", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    if (chdir(dir.c_str()) != 0) std::abort();
  }
  ~BenchHome() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  std::filesystem::path dir;
};

const BenchHome home;

}  // namespace
