// Saving over a file that another program changed since it was read asks
// first: save anyway, or go back to editing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "document/document.h"
#include "editor_harness.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using edtest::EditorRun;

using kvtest::Get;

class ChangedOnDisk : public ::testing::Test {
 protected:
  kvtest::TempFolder tmp;
  std::string path = tmp.Path("mail.cfg");
};

// The document as saved after "x" typed on its first line "abc".
std::string Edited() { return "xabc\r\n"; }

TEST_F(ChangedOnDisk, TheQuestionComesOnlyWhenTheFileChanged) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
    bool asked;
  } cases[] = {
      {"unchanged", [](const std::string&) {}, false},
      {"a line appended",
       [](const std::string& p) {
         std::ofstream(p, std::ios::app | std::ios::binary)
             << "added by another\r\n";
       },
       true},
      {"same size, new time",
       [](const std::string& p) {
         struct timespec t[2] = {{0, UTIME_OMIT}, {12345, 0}};
         utimensat(AT_FDCWD, p.c_str(), t, 0);
       },
       true},
      {"same size, time put back (touch -r)",
       [](const std::string& p) {
         struct stat st;
         ASSERT_EQ(stat(p.c_str(), &st), 0);
         // Past a coarse clock's tick, so that the change time can move.
         usleep(20000);
         std::ofstream(p, std::ios::binary) << "xyz\r\n";
         struct timespec t[2] = {st.st_atim, st.st_mtim};
         utimensat(AT_FDCWD, p.c_str(), t, 0);
       },
       true},
      {"only read by another",
       [](const std::string& p) {
         usleep(20000);
         Get(p);
       },
       false},
      // The change time cannot tell a new mode, owner or link from new
      // bytes: asking then costs one answer, missing a rewrite a file.
      {"mode changed by another",
       [](const std::string& p) {
         usleep(20000);
         chmod(p.c_str(), 0600);
       },
       true},
      {"replaced by another file",
       [](const std::string& p) {
         std::ofstream(p + ".new") << "abc\r\n";
         fs::rename(p + ".new", p);
       },
       true},
      {"removed", [](const std::string& p) { fs::remove(p); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(path, std::ios::binary) << "abc\r\n";
    EditorRun run;
    ASSERT_EQ(kv::LoadVC(path, kv::TextLines, kv::SectionList), -1);
    c.change(path);
    std::string onDisk = fs::exists(path) ? Get(path) : "";
    // Each time the question is up, the file is still as the other
    // program left it.
    int asked = 0;
    bool up = false;
    run.console.onWait = [&] {
      bool was = up;
      up = EditorRun::ScreenText(8, 21, 39) ==
           "The file has changed since it was read.";
      if (!up) return;
      asked += !was;
      EXPECT_EQ(fs::exists(path) ? Get(path) : "", onDisk);
      EXPECT_EQ(EditorRun::ScreenText(9, 25, 32),
                " Save anyway   Continue editing ");
    };
    // Save; at the question Enter takes the answer selected at first, back
    // to editing; so do Esc and F10; Left and Enter save anyway.
    EXPECT_TRUE(
        run.Run("\"x\"<Esc><Enter><Enter><Esc><Enter><Esc>"
                "<Esc><Enter><F10><Esc><Enter><Left><Enter>",
                path));
    EXPECT_EQ(asked, c.asked ? 4 : 0);
    EXPECT_EQ(Get(path), Edited());
  }
}

}  // namespace
