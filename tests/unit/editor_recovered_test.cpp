// An editing run over an emergency copy taken back: it starts modified, so
// leaving asks to save; the copy goes only once the save has succeeded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "editor_harness.h"
#include "platform/process/testhooks.h"
#include "platform/rescue/emergency.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using edtest::EditorRun;

TEST(EditorRecovered, StartsModifiedAndRemovesTheCopyOnlyAfterASave) {
  const kvtest::TempFolder tmp;
  const std::string path = tmp.Path("mail.cfg");
  const std::string copy = path + ".save";
  struct Case {
    const char* keys;
    int failWrite;  // errno of the save's write, or 0
    bool left, saved, copyStays;
  } cases[] = {
      {"<Esc><Enter>", 0, true, true, false},         // Save
      {"<Esc><Right><Enter>", 0, true, false, true},  // Don't save
      {"<Esc><Esc>", 0, false, false, true},          // back to editing
      // "Can't save the file", then leaving without a save.
      {"<Esc><Enter><Right*2><Enter>", ENOSPC, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    tmp.Clear();
    std::ofstream(path, std::ios::binary) << "file\r\n";
    struct timespec old[2] = {{1700000000, 0}, {1700000000, 0}};
    utimensat(AT_FDCWD, path.c_str(), old, 0);
    std::ofstream(copy, std::ios::binary) << "copy\r\n";
    kv::EditStart start;
    start.modified = true;
    start.removeAfterSave = kv::pc::FindEmergencyCopy(path);
    ASSERT_EQ(start.removeAfterSave.path, copy);

    EditorRun run;
    run.Document({"copy"});
    std::string mark;
    run.console.onWait = [&] {
      if (mark.empty()) mark = EditorRun::ScreenText(1, 39, 1);
    };
    for (const auto& k : edtest::Keys(c.keys)) run.console.Press(k);
    kv::pc::FailWritesWith(c.failWrite);
    bool left = true;
    try {
      kv::EditVC("Edit: " + path, kv::TextLines, kv::SectionList, start);
    } catch (const kv::ScriptEnd&) {
      left = false;
    }
    kv::pc::FailWritesWith(0);
    EXPECT_EQ(mark, "*");
    EXPECT_EQ(left, c.left);
    std::ifstream f(path, std::ios::binary);
    std::string first;
    std::getline(f, first);
    EXPECT_EQ(first, c.saved ? "copy\r" : "file\r");
    EXPECT_EQ(fs::exists(copy), c.copyStays);
  }
}

}  // namespace
