// Every test process runs with HOME and TMPDIR in a folder of its own,
// removed at its end: what a test writes there (an emergency copy that fell
// back to the home or the temporary folder) never reaches the user's. A
// test's TempFolder stays in the system's temporary folder, a folder of the
// test's own too, so that its paths stay as short as they were.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "temp_folder.h"

namespace kvtest {

namespace {

std::optional<std::string>& SystemTemp() {
  static std::optional<std::string> dir;
  return dir;
}

class OwnFolders : public ::testing::Environment {
 public:
  void SetUp() override {
    SystemTemp() = std::filesystem::temp_directory_path().string();
    // Open to user nobody, as the system's temporary folder is: the tests
    // that go on as nobody write there too.
    own_.emplace(0755);
    if (!own_->Made()) return;
    const std::string home = own_->Path("home"), tmp = own_->Path("tmp");
    mkdir(home.c_str(), 0755);
    mkdir(tmp.c_str(), 0755);
    chmod(tmp.c_str(), 01777);
    setenv("HOME", home.c_str(), 1);
    setenv("TMPDIR", tmp.c_str(), 1);
  }
  void TearDown() override { own_.reset(); }

 private:
  std::optional<TempFolder> own_;
};

[[maybe_unused]] ::testing::Environment* const kOwnFolders =
    ::testing::AddGlobalTestEnvironment(new OwnFolders);

}  // namespace

std::string SystemTempFolder() {
  if (!SystemTemp()) return std::filesystem::temp_directory_path().string();
  return *SystemTemp();
}

}  // namespace kvtest
