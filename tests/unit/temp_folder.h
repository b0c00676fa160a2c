// A folder of a test's own: made fresh, and removed with all it holds when
// the test is done, whatever modes the test left on what is inside; and
// the plain reading and writing of a file's bytes.
#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace kvtest {

// A file's bytes, written and read back as they are.
inline void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
inline std::string Get(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// What the folder dir holds besides the names known.
inline std::vector<std::string> Strays(const std::filesystem::path& dir,
                                       const std::vector<std::string>& known) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    std::string n = e.path().filename().string();
    if (std::find(known.begin(), known.end(), n) == known.end())
      out.push_back(n);
  }
  return out;
}

// The system's temporary folder, as it was before the tests' own TMPDIR
// (own_folders.cpp) took its place.
std::string SystemTempFolder();

class TempFolder {
 public:
  // In the system's temporary folder, or in base. mode: 0755 as a plain
  // mkdir leaves it, 0777 for tests that go on as user nobody.
  explicit TempFolder(mode_t mode = 0755, const std::string& base = "") {
    std::string tmpl =
        (base.empty() ? SystemTempFolder() : base) + "/kvtest.XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) {
      if (base.empty()) ADD_FAILURE() << "no folder made in " << tmpl;
      return;
    }
    dir_ = tmpl;
    chmod(dir_.c_str(), mode);
  }
  ~TempFolder() {
    if (dir_.empty()) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(dir_, fs::perms::all, ec);
    for (auto& e : fs::recursive_directory_iterator(dir_, ec))
      fs::permissions(e.path(), fs::perms::owner_all,
                      fs::perm_options::add | fs::perm_options::nofollow, ec);
    fs::remove_all(dir_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // False when no folder could be made (under base).
  bool Made() const { return !dir_.empty(); }
  const std::string& Dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Empties the folder, for a fresh start within one test.
  void Clear() const {
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir_, ec))
      std::filesystem::remove_all(e.path(), ec);
  }

 private:
  std::string dir_;
};

}  // namespace kvtest
