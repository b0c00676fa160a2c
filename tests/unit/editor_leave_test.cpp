// Leaving the editor, the refusals of a document grown too large, and the
// safety net: the emergency copy on a termination request or a fault.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor_harness.h"
#include "platform/process/testhooks.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using edtest::EditorRun;

class EditorLeave : public ::testing::Test {
 protected:
  void TearDown() override { kv::pc::FailWritesWith(0); }
  // The bytes a saved document of these lines has (the blank lines that
  // fill the window are not written).
  static std::string Saved(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
  }
  kvtest::TempFolder tmp;
  fs::path dir = tmp.Dir();
  std::string path = tmp.Path("mail.cfg");
};

TEST_F(EditorLeave, UnchangedDocumentLeavesAtOnce) {
  for (const char* key : {"<Esc>", "<F10>"}) {
    EditorRun run;
    run.Document({"abc"});
    EXPECT_TRUE(run.Run(std::string("<Down>") + key + "<Enter>", path));
    EXPECT_EQ(run.console.Pending(), 1u);  // no question took the Enter
    EXPECT_FALSE(fs::exists(path));
  }
}

TEST_F(EditorLeave, TheQuestionsThreeAnswers) {
  struct Case {
    const char* keys;
    bool left, saved;
  } cases[] = {
      {"<Esc><Enter>", true, true},          // Save
      {"<F10><Right><Enter>", true, false},  // Don't save
      {"<Esc><Left*2><Enter>", true, false},
      {"<Esc><Right*2><Enter>", false, false},  // Continue editing
      {"<Esc><Esc>", false, false},
      {"<Esc><F10>", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    fs::remove(path);
    EditorRun run;
    run.Document({"abc", "  b  "});
    EXPECT_EQ(run.Run(std::string("<End>\"x\"") + c.keys, path), c.left);
    EXPECT_EQ(fs::exists(path), c.saved);
    if (c.saved) {
      // The untouched line keeps its trailing blanks.
      EXPECT_EQ(kvtest::Get(path), Saved({"abcx", "  b  "}));
    }
    if (!c.left) {
      // Back in the field on the same line, the question gone.
      EXPECT_EQ(EditorRun::ScreenText(8, 21, 40), std::string(40, ' '));
      EXPECT_EQ(EditorRun::ScreenText(2, 1, 4), "abcx");
      EXPECT_TRUE(kv::pc::CursorVisible());
    }
  }
}

TEST_F(EditorLeave, FailedSaveGoesBackToEditingAndCanBeRetried) {
  EditorRun run;
  run.Document({"abc"});
  bool noticeSeen = false;
  run.console.onWait = [&] {
    noticeSeen =
        noticeSeen ||
        (EditorRun::ScreenText(8, 31, 19) == "Can't save the file" &&
         EditorRun::ScreenText(10, 30, 23) == "no space left on device");
  };
  kv::pc::FailWritesWith(ENOSPC);
  // Save fails, the question says why, Esc goes back to editing; then a
  // second try.
  EXPECT_TRUE(run.Run("<End>\"x\"<Esc><Enter><Esc><Down><Esc><Enter>", path));
  EXPECT_TRUE(noticeSeen);
  ASSERT_GE(run.snaps.size(), 3u);
  const auto& afterFailure = run.snaps[run.snaps.size() - 2];
  EXPECT_TRUE(afterFailure.modified);
  EXPECT_EQ(afterFailure.line(), 1);
  EXPECT_EQ(afterFailure.column, 5);
  EXPECT_EQ(kvtest::Get(path), Saved({"abcx"}));
}

TEST_F(EditorLeave, SaveIntoAMissingDirectoryGoesBackToEditing) {
  EditorRun run;
  run.Document({"abc"});
  const std::string bad = (dir / "missing" / "mail.cfg").string();
  EXPECT_FALSE(run.Run("\"x\"<Esc><Enter><Esc><F12>", bad));
  EXPECT_TRUE(run.Last().modified);
  EXPECT_EQ(EditorRun::Line(1), "xabc");
  EXPECT_TRUE(run.Run("<Esc><Right><Enter>", bad));
}

// A command that would grow the document past the pool is refused with the
// notice; nothing of it is done.
TEST_F(EditorLeave, GrowthPastThePoolIsRefused) {
  EditorRun run;
  run.Numbered(30);
  bool noticeSeen = false;
  run.console.onWait = [&] {
    noticeSeen = noticeSeen || (EditorRun::ScreenText(12, 31, 21) ==
                                    "Not enough memory for" &&
                                EditorRun::ScreenText(13, 37, 8) == "mail.cfg");
  };
  std::vector<std::vector<uint8_t>> screens;
  run.onPass = [&](const kv::edit::EditState&) {
    screens.emplace_back(kv::pc::VideoMemory().begin() + 160,
                         kv::pc::VideoMemory().end());
  };
  // Less room than one more line takes.
  kv::SetPoolSize(kv::PoolSize() - kv::FreeMemory() + 10);
  EXPECT_FALSE(run.Run("<Down*2><End><Enter><Enter>", path));
  EXPECT_TRUE(noticeSeen);
  EXPECT_EQ(run.Last().count, 30);
  EXPECT_EQ(run.Last().column, 7);
  EXPECT_FALSE(run.Last().modified);
  EXPECT_TRUE(screens[screens.size() - 1] == screens[screens.size() - 2]);
  EXPECT_FALSE(run.Run("<Shift-Ins><Enter><Home><Enter><Esc>", path));
  EXPECT_EQ(run.Last().count, 30);
  EXPECT_EQ(run.Last().column, 1);
  EXPECT_EQ(EditorRun::Line(3), "line 3");
  EXPECT_EQ(EditorRun::Line(4), "line 4");
  // Cutting a line makes room for one.
  EXPECT_FALSE(run.Run("<Ctrl-Y><Shift-Ins><F12>", path));
  EXPECT_EQ(run.Last().count, 30);
  EXPECT_EQ(EditorRun::Line(3), "line 3");
  EXPECT_TRUE(run.Last().modified);
}

// No line count is a limit: a document of 32 767 lines grows like any other.
TEST_F(EditorLeave, PastLine32767TheDocumentGrowsOn) {
  EditorRun run;
  run.Numbered(32767);
  EXPECT_FALSE(run.Run("<Ctrl-End><End><Enter><Enter><Ctrl-U><F12>", path));
  EXPECT_EQ(run.Last().count, 32770);
  EXPECT_EQ(EditorRun::Line(32767), "line 32767");
  EXPECT_EQ(EditorRun::Line(32769), "");
  EXPECT_TRUE(run.Last().modified);
}

TEST_F(EditorLeave, TerminationWritesTheEmergencyCopyWithTheLineBeingTyped) {
  EditorRun run;
  run.Document({"abc", "def"});
  run.console.onEmpty = [] { throw kv::TerminateRequest{1}; };
  EXPECT_THROW(run.Run("<End>\"xyz\"", path), kv::TerminateRequest);
  EXPECT_EQ(kvtest::Get(path + ".save"), Saved({"abcxyz", "def"}));
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(EditorLeave, TerminationInAPopUpWritesTheChangedDocument) {
  EditorRun run;
  run.Document({"abc", "def"});
  run.console.onEmpty = [] { throw kv::TerminateRequest{15}; };
  EXPECT_THROW(run.Run("<Ctrl-Y><F1>", path), kv::TerminateRequest);
  EXPECT_EQ(kvtest::Get(path + ".save"), Saved({"def"}));
}

TEST_F(EditorLeave, TerminationWithoutChangesWritesNothing) {
  for (const char* keys : {"<Down>", "\"x\"<Backspace>", "<F7>\"abc\""}) {
    SCOPED_TRACE(keys);
    EditorRun run;
    run.Document({"abc"});
    run.console.onEmpty = [] { throw kv::TerminateRequest{1}; };
    EXPECT_THROW(run.Run(keys, path), kv::TerminateRequest);
    EXPECT_TRUE(fs::is_empty(dir));
  }
}

TEST_F(EditorLeave, FaultWritesTheCopyThenReports) {
  EditorRun run;
  run.Document({"abc"});
  run.console.onEmpty = [] { throw kv::VcError{5}; };
  EXPECT_THROW(run.Run("\"q\"<Down>", path), kv::ProgramExit);
  EXPECT_EQ(EditorRun::ScreenText(1, 1, 28), "Error # 5 in EditVC function");
  EXPECT_EQ(kvtest::Get(path + ".save"), Saved({"qabc"}));
}

// Out of memory elsewhere than in a growing command: the notice, the copy,
// and a return to the caller.
TEST_F(EditorLeave, StrayOutOfMemoryShowsTheNoticeAndKeepsACopy) {
  EditorRun run;
  run.Document({"abc"});
  bool thrown = false;
  run.console.onEmpty = [&] {
    if (thrown) return;
    thrown = true;
    run.console.Press(*kv::pc::KeyOfName("Enter"));
    throw kv::VcError{7};
  };
  EXPECT_TRUE(run.Run("<Ins><F1>", path));
  EXPECT_EQ(EditorRun::ScreenText(12, 31, 21), "Not enough memory for");
  EXPECT_EQ(kvtest::Get(path + ".save"), Saved({";abc"}));
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
