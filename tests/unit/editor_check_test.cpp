// A save with a check: the command runs on the new text before it replaces
// the file; when it does not pass, its output is shown (a line it names
// taken with Enter) and the user saves anyway or goes on editing.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_harness.h"
#include "platform/check_command.h"
#include "platform/testhooks.h"
#include "temp_folder.h"

namespace {

using edtest::EditorRun;
using kvtest::Get;
using kvtest::Put;

constexpr const char* kOld = "a=1\r\nb=2\r\nc=3\r\n";
constexpr const char* kNew = "xa=1\r\nb=2\r\nc=3\r\n";  // "x" typed on line 1

class SaveCheck : public ::testing::Test {
 protected:
  ~SaveCheck() override { kv::pc::SetCheckTimeLimit(0); }
  void SetUp() override {
    Put(path, kOld);
    ASSERT_EQ(kv::LoadVC(path, kv::TextLines, kv::SectionList), -1);
    // What the screen showed at every key wait.
    run.console.onWait = [this] {
      std::string screen;
      for (int row = 1; row <= 25; ++row)
        screen += EditorRun::ScreenText(row, 1, 80) + "\n";
      screens.push_back(screen);
    };
  }
  // The check: a shell script (in a folder apart from the document's).
  void Check(const std::string& body) {
    const std::string script = tools.Path("check.sh");
    Put(script, "#!/bin/sh\n" + body + "\n");
    chmod(script.c_str(), 0755);
    run.start.check = {script};
  }
  bool Saw(const std::string& text) const {
    for (const std::string& s : screens)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  // The document's folder holds nothing but what the test put there.
  void NothingLeft(const std::vector<std::string>& names = {"mail.cfg"}) {
    EXPECT_EQ(kvtest::Strays(tmp.Dir(), names), std::vector<std::string>{});
  }

  kvtest::TempFolder tmp, tools;
  std::string path = tmp.Path("mail.cfg");
  std::string seen = tools.Path("seen");
  EditorRun run;
  std::vector<std::string> screens;
};

TEST_F(SaveCheck, APassingCheckSawTheNewTextBeforeTheSave) {
  // It sees the new bytes in a file of their own, the document still old.
  Check("cat \"$1\" > " + seen + "; cat " + path + " >> " + seen);
  EXPECT_TRUE(run.Run("\"x\"<Ctrl-S><Esc>", path));
  EXPECT_EQ(Get(seen), std::string(kNew) + kOld);
  EXPECT_EQ(Get(path), kNew);
  NothingLeft();
}

TEST_F(SaveCheck, ALineItNamesTakesTheCursorThereWithEnter) {
  Check("echo \"checking $1\"; echo \"$1:3:2: value out of range\"; exit 1");
  // The window's bar starts on the row that names a place.
  EXPECT_FALSE(run.Run("\"x\"<Ctrl-S><Enter>", path));
  EXPECT_TRUE(Saw("checking " + path));
  EXPECT_TRUE(Saw(path + ":3:2: value out of range"));
  EXPECT_FALSE(Saw(".kvedit-"))
      << "the check's file is named, not the document";
  EXPECT_EQ(run.Last().line(), 3);
  EXPECT_EQ(run.Last().column, 2);
  EXPECT_TRUE(run.Last().modified);
  EXPECT_EQ(Get(path), kOld);
  NothingLeft();
}

TEST_F(SaveCheck, WhenItDoesNotPassTheUserSavesAnywayOrNot) {
  struct Case {
    const char* what;
    std::string body;  // empty: a command that does not exist
    long limitMs;
    std::vector<std::string> told;
  } cases[] = {
      {"fails with output",
       "echo 'it is wrong'; exit 2",
       0,
       {"it is wrong",
        "The check did not pass:", "check.sh ended with status 2"}},
      {"fails without output", "exit 1", 0, {"check.sh ended with status 1"}},
      {"is killed", "kill -TERM $$", 0, {"check.sh was ended by signal 15"}},
      {"times out",
       "echo started; sleep 20",
       200,
       {"started", "check.sh gave no answer in 30 s"}},
      {"does not exist",
       "",
       0,
       {"can't run kvedit-no-such-check:", "no such file or directory"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put(path, kOld);
    ASSERT_EQ(kv::LoadVC(path, kv::TextLines, kv::SectionList), -1);
    screens.clear();
    kv::pc::SetCheckTimeLimit(c.limitMs);
    if (c.body.empty())
      run.start.check = {"kvedit-no-such-check", "--strict"};
    else
      Check(c.body);
    // What the file holds at each key wait while the question is up.
    std::vector<std::string> onDisk;
    run.console.onWait = [&] {
      std::string screen;
      for (int row = 1; row <= 25; ++row)
        screen += EditorRun::ScreenText(row, 1, 80) + "\n";
      screens.push_back(screen);
      if (screen.find("The check did not pass:") != std::string::npos)
        onDisk.push_back(Get(path));
    };
    // Esc closes the output's window; at the question, Enter takes the
    // answer selected at first: go on editing, nothing saved. Then F10's
    // save, and the first answer, save anyway.
    const bool output = c.body.starts_with("echo");
    const std::string window = output ? "<Esc>" : "";
    EXPECT_TRUE(run.Run("\"x\"<Ctrl-S>" + window + "<Enter>" + "<F10><Enter>" +
                            window + "<Left><Enter>",
                        path));
    for (const std::string& text : c.told) EXPECT_TRUE(Saw(text)) << text;
    EXPECT_TRUE(Saw(" Save anyway   Continue editing "));
    // Up for one key, then for two (Left, Enter): the file as it was.
    EXPECT_EQ(onDisk, (std::vector<std::string>{kOld, kOld, kOld}));
    EXPECT_EQ(Get(path), kNew);
    NothingLeft();
  }
}

TEST_F(SaveCheck, OutputInAnotherEncodingIsReadInIts) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-8",
       "line 2: \xD0\xBD\xD0\xB5\xD0\xB2\xD0\xB5\xD1\x80\xD0\xBD"
       "\xD0\xBE\xD0\xB5 \xD0\xB7\xD0\xBD\xD0\xB0\xD1\x87\xD0\xB5"
       "\xD0\xBD\xD0\xB8\xD0\xB5"},
      // KOI8-R, the document being code page 866.
      {"KOI8-R",
       "line 2: \xCE\xC5\xD7\xC5\xD2\xCE\xCF\xC5 \xDA\xCE\xC1\xDE"
       "\xC5\xCE\xC9\xC5 \xD0\xC1\xD2\xC1\xCD\xC5\xD4\xD2\xC1 "
       "\xD7 \xD3\xD4\xD2\xCF\xCB\xC5 \xD3\xC5\xCB\xC3\xC9\xC9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    screens.clear();
    Put(tools.Path("said"), c.bytes + "\n");
    Check("cat " + tools.Path("said") + "; exit 1");
    EXPECT_FALSE(run.Run("\"x\"<Ctrl-S><Enter>", path));
    EXPECT_TRUE(Saw("line 2: неверное значение"));
    EXPECT_EQ(run.Last().line(), 2);
  }
}

TEST_F(SaveCheck, AFileChangedDuringTheCheckIsAskedAboutAgain) {
  Check("echo 'by another' >> " + path);
  // The question comes after the check; its first answer is back to
  // editing.
  EXPECT_FALSE(run.Run("\"x\"<Ctrl-S><Enter>", path));
  EXPECT_TRUE(Saw("The file has changed since it was read."));
  EXPECT_EQ(Get(path), std::string(kOld) + "by another\n");
  NothingLeft();
}

TEST_F(SaveCheck, AHardLinkedFileIsCheckedBeforeItIsWrittenInPlace) {
  const std::string other = tmp.Path("other-name.cfg");
  ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
  ASSERT_EQ(kv::LoadVC(path, kv::TextLines, kv::SectionList), -1);
  Check("cat " + other + " > " + seen);
  EXPECT_TRUE(run.Run("\"x\"<Ctrl-S><Esc>", path));
  EXPECT_EQ(Get(seen), kOld);
  EXPECT_EQ(Get(other), kNew);
  NothingLeft({"mail.cfg", "other-name.cfg"});
}

TEST_F(SaveCheck, SaveAsChecksAgainForTheNewName) {
  // The first check leaves a folder where the file was: that save fails,
  // and the one under another name is checked beside that name.
  Check("echo \"$1\" >> " + seen + "; [ -f " + path + " ] && { rm " + path +
        "; mkdir " + path + "; }; exit 0");
  // Save anyway over the change; the failure's question: Save as, a name.
  EXPECT_TRUE(
      run.Run("\"x\"<Ctrl-S><Left><Enter><Right><Enter>"
              "<Backspace*8>\"other.cfg\"<Enter><Esc>",
              path));
  const std::string said = Get(seen);
  EXPECT_NE(said.find("/.mail.cfg.kvedit-"), std::string::npos) << said;
  EXPECT_NE(said.find("/.other.cfg.kvedit-"), std::string::npos) << said;
  EXPECT_EQ(Get(tmp.Path("other.cfg")), kNew);
  NothingLeft({"mail.cfg", "other.cfg"});
}

TEST(CheckOutput, ThePlaceALineNames) {
  struct Case {
    const char* text;
    int line, column;
  } cases[] = {
      {"/etc/mail.cfg:12: unknown key", 12, 0},
      {"mail.cfg:12:5: unknown key", 12, 5},
      {"error at line 7, column 3", 7, 0},
      {"Line 3: bad", 3, 0},
      {"LINE   40", 40, 0},
      {"12:34:56 started", 0, 0},  // a time names no place
      {"pipeline 5 ended", 0, 0},
      {"line5", 0, 0},
      {"mail.cfg:0: nothing", 0, 0},
      {"all is well", 0, 0},
  };
  for (const auto& c : cases) {
    int line = -1, column = -1;
    EXPECT_EQ(kv::edit::NamedPlace(c.text, line, column), c.line > 0) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
    EXPECT_EQ(column, c.column) << c.text;
  }
}

TEST(CheckOutput, RowsOfTheWindow) {
  const std::string output =
      "\x1b[1;31merror\x1b[0m:\tline 2\r\n"
      "progress 10%\rprogress 100%\n"
      "0123456789abcdefghij x.cfg:9: tail\n"
      "\n\n";
  const auto rows = kv::edit::OutputRows(output, kv::pc::Encoding::kCp866, 20);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].text, "error:  line 2");
  EXPECT_EQ(rows[0].line, 2);
  EXPECT_EQ(rows[1].text, "progress 100%");
  EXPECT_EQ(rows[1].line, 0);
  // A long line goes on in the next row, which names its place too.
  EXPECT_EQ(rows[2].text, "0123456789abcdefghij");
  EXPECT_EQ(rows[3].text, " x.cfg:9: tail");
  EXPECT_EQ(rows[2].line, 9);
  EXPECT_EQ(rows[3].line, 9);
}

}  // namespace
