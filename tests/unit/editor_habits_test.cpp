// The habits a Unix user brings: control keys as commands (and typed only
// after Ctrl+V), Ctrl+S, a failed save's reasons and the save under another
// name, the encoding key, a paste as one change.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "document_fixture.h"
#include "editor/editor.h"
#include "editor_harness.h"
#include "platform/files/edit_lock.h"
#include "platform/process/testhooks.h"
#include "temp_folder.h"

namespace {

using doctest::Get;
using doctest::Put;
using edtest::EditorRun;

class Habits : public ::testing::Test {
 protected:
  // The file put and read as the shell reads it, with its mode set first
  // (a change of mode after reading is a change on disk).
  void Open(EditorRun& run, const std::string& bytes,
            std::optional<kv::pc::Encoding> readAs = kv::pc::Encoding::kCp866,
            mode_t mode = 0644) {
    (void)run;
    Put(path, bytes);
    chmod(path.c_str(), mode);
    kv::TextLines.Clear();
    kv::TextLines.SetReadAs(readAs);
    kv::SectionList.Dim(0);
    ASSERT_EQ(kv::LoadVC(path, kv::TextLines, kv::SectionList), -1);
  }
  // The file after the keys and, when asked, " Save ".
  std::string Edited(const std::string& bytes, const std::string& keys,
                     int* beeps = nullptr) {
    EditorRun run;
    Open(run, bytes);
    run.Run(keys + "<F10><Enter>", path);
    if (beeps) *beeps = run.console.beeps;
    return Get(path);
  }
  void TearDown() override { kv::pc::FailWritesWith(0); }
  kvtest::TempFolder tmp;
  std::string path = tmp.Path("doc.cfg");
};

TEST_F(Habits, ControlKeysAreCommandsAndTypedOnlyAfterCtrlV) {
  struct Case {
    const char* keys;
    std::string want;
    int beeps;
  } cases[] = {
      // Bare control keys type nothing: a beep.
      {"<Ctrl-A><Ctrl-C><Ctrl-K><Ctrl-T>", "abc\n", 4},
      {"<Ctrl-L>", "abc\n", 0},  // a repaint
      // After Ctrl+V the key is its character.
      {"<Ctrl-V><Ctrl-A>",
       "\x01"
       "abc\n",
       0},
      {"<Ctrl-V><Ctrl-C><Ctrl-V><Ctrl-S>",
       "\x03\x13"
       "abc\n",
       0},
      {"<Ctrl-V><Esc>",
       "\x1b"
       "abc\n",
       0},
      {"<Ctrl-V><Ctrl-Y>",
       "\x19"
       "abc\n",
       0},
      // A line end would split the line; 26 ends a file when read.
      {"<Ctrl-V><Enter>", "abc\n", 1},
      {"<Ctrl-V><Ctrl-J>", "abc\n", 1},
      {"<Ctrl-V><Ctrl-Z>", "abc\n", 1},
      // Tab types a tab, bare or after Ctrl+V.
      {"<Tab><Ctrl-V><Tab>", "\t\tabc\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    int beeps = 0;
    EXPECT_EQ(Edited("abc\n", c.keys, &beeps), c.want);
    EXPECT_EQ(beeps, c.beeps);
  }
}

TEST_F(Habits, TheFirstBareControlKeyOfARunSaysHowOneIsTyped) {
  EditorRun run;
  Open(run, "abc\n");
  std::vector<std::string> bars;
  run.console.onWait = [&] { bars.push_back(EditorRun::ScreenText(25, 1, 7)); };
  EXPECT_FALSE(run.Run("<Ctrl-K>\"x\"<Ctrl-K>", path));
  // The hint until the next key, once a run.
  EXPECT_EQ(bars, (std::vector<std::string>{"       ", " Ctrl+V", "       ",
                                            "       "}));
}

TEST_F(Habits, CtrlSSavesWithoutLeaving) {
  auto asked = [] {
    return EditorRun::ScreenText(8, 21, 39) ==
           "The file has changed since it was read.";
  };
  {
    // Saved, the mark gone, the notice on the key bar; editing goes on,
    // and a second save of its own is not asked about.
    EditorRun run;
    Open(run, "abc\n");
    bool wasAsked = false;
    std::string bar;
    run.console.onWait = [&] {
      wasAsked = wasAsked || asked();
      if (bar.empty() && Get(path) == "xabc\n")
        bar = EditorRun::ScreenText(25, 1, 23);
    };
    EXPECT_FALSE(run.Run("\"x\"<Ctrl-S>\"y\"<Ctrl-O><F12>", path));
    EXPECT_EQ(Get(path), "xyabc\n");
    EXPECT_EQ(bar, " Saved doc.cfg: 1 line ");
    EXPECT_EQ(EditorRun::ScreenText(1, 39, 1), " ");
    EXPECT_FALSE(run.Last().modified);
    EXPECT_FALSE(wasAsked);
  }
  {
    // Changed by another program between the two: asked once; saved anyway,
    // the file is what a later change is told from.
    EditorRun run;
    Open(run, "abc\n");
    int questions = 0;
    bool wasUp = false;
    run.console.onWait = [&] {
      if (asked() && !wasUp) ++questions;
      wasUp = asked();
    };
    run.onPass = [&](const kv::edit::EditState&) {
      if (run.snaps.size() == 2) Put(path, "other\n");
    };
    EXPECT_FALSE(
        run.Run("\"x\"<Ctrl-S>\"z\"<Ctrl-S><Right><Enter>"
                "\"w\"<Ctrl-S><F12>",
                path));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(Get(path), "xzwabc\n");
  }
}

TEST_F(Habits, CtrlXLeavesAndCtrlFSearches) {
  EXPECT_EQ(Edited("one\ntwo\n", "<Ctrl-F>\"two\"<Enter>\"2\""), "one\n2two\n");
  EditorRun run;
  Open(run, "abc\n");
  EXPECT_TRUE(run.Run("<Ctrl-X>", path));  // nothing changed: left at once
  EditorRun again;
  Open(again, "abc\n");
  EXPECT_TRUE(again.Run("\"q\"<Ctrl-Q><Right><Enter>", path));  // Don't save
  EXPECT_EQ(Get(path), "abc\n");
}

TEST_F(Habits, AFailedSaveSaysWhyAndSavesUnderAnotherName) {
  struct Case {
    const char* what;
    std::string keys;
    bool other;  // the other file written
  } cases[] = {
      {"save as a new name",
       "\"x\"<Ctrl-S><Right><Enter>"
       "<Backspace*7>\"new.cfg\"<Enter>",
       true},
      {"onto a file that exists: kept",
       "\"x\"<Ctrl-S><Right><Enter>"
       "<Backspace*7>\"old.cfg\"<Enter><Enter>"
       "<Esc>",
       false},
      {"onto a file that exists: replaced",
       "\"x\"<Ctrl-S><Right><Enter><Backspace*7>\"old.cfg\"<Enter><Left><"
       "Enter>",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string other = tmp.Path(
        c.keys.find("new") != std::string::npos ? "new.cfg" : "old.cfg");
    std::filesystem::remove(tmp.Path("new.cfg"));
    Put(tmp.Path("old.cfg"), "old\n");
    chmod(tmp.Path("old.cfg").c_str(), 0644);
    EditorRun run;
    Open(run, "abc\n", kv::pc::Encoding::kCp866, 0600);
    kv::pc::EditLock lock;
    ASSERT_TRUE(lock.Take(path));
    run.start.lock = &lock;
    std::string reason;
    run.console.onWait = [&] {
      if (EditorRun::ScreenText(8, 31, 19) == "Can't save the file")
        reason = EditorRun::ScreenText(10, 30, 23);
    };
    kv::pc::FailWritesWith(ENOSPC);
    EXPECT_FALSE(run.Run(c.keys, path));
    EXPECT_EQ(reason, "no space left on device");
    EXPECT_EQ(Get(path), "abc\n");  // the document's own file as it was
    EXPECT_EQ(Get(other), c.other ? "xabc\n" : "old\n");
    if (c.other) {
      // The document carries the new name, and a copy gets no wider
      // permissions than its file had.
      EXPECT_EQ(EditorRun::ScreenText(1, 1, 6 + 7),
                "Edit: " + other.substr(0, 7));
      struct stat st {};
      stat(other.c_str(), &st);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      // The lock went with the name: others opening it are asked.
      EXPECT_EQ(lock.Path(),
                tmp.Path(".#" + other.substr(other.rfind('/') + 1)));
      EXPECT_TRUE(std::filesystem::is_symlink(lock.Path()));
    } else {
      EXPECT_EQ(lock.Path(), tmp.Path(".#doc.cfg"));
    }
    lock.Release();
    EXPECT_FALSE(std::filesystem::exists(
        std::filesystem::symlink_status(tmp.Path(".#doc.cfg"))));
  }
}

TEST_F(Habits, TheEncodingKey) {
  // KOI8-R bytes read as code page 866: read again as KOI8-R, nothing
  // changes in the file.
  const std::string koi8 = "\xE9\xCD\xD1 = 1\n";  // "Имя" in KOI8-R
  {
    EditorRun run;
    Open(run, koi8);
    EXPECT_FALSE(run.Run("<F12>", path));
    EXPECT_EQ(EditorRun::ScreenText(1, 75, 5), "CP866");
    EXPECT_TRUE(run.Run("<Alt-E><Down*2><Enter><F10>", path));
    EXPECT_EQ(kv::TextLines.Encoding(), kv::pc::Encoding::kKoi8r);
    EXPECT_EQ(kv::LineChars(kv::TextLines, 1), U"Имя = 1");
    EXPECT_EQ(Get(path), koi8);
  }
  // Edited, then put in UTF-8: the save writes its characters in it.
  {
    EditorRun run;
    Open(run, "\x88\xac\xef\n");  // "Имя" in code page 866
    EXPECT_TRUE(run.Run("<End>\"!\"<Alt-E><Down><Enter><F10><Enter>", path));
    EXPECT_EQ(Get(path), "Имя!\n");
    // And undone: back in code page 866.
  }
  {
    EditorRun run;
    Open(run, "\x88\xac\xef\n");
    EXPECT_TRUE(
        run.Run("<End>\"!\"<Alt-E><Down><Enter><Ctrl-Z><F10><Enter>", path));
    EXPECT_EQ(Get(path), "\x88\xac\xef!\n");
  }
}

TEST_F(Habits, APasteIsOneChange) {
  EXPECT_EQ(Edited("abc\n",
                   "<Paste-Begin>\"one\"<Enter>\"two\"<Enter>"
                   "\"three\"<Enter>\"four\"<Paste-End><Ctrl-Z>"),
            "abc\n");
  EXPECT_EQ(Edited("abc\n", "<Paste-Begin>\"one\"<Enter>\"two\"<Paste-End>"),
            "one\ntwoabc\n");
}

}  // namespace
