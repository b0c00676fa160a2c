/*
 * Checks how an entry of a control file is split into path, shown text and check command, where
 * the control file itself is looked for, and how the configuration home follows from the
 * environment. The path tests share a fixture that points the process-wide HomeDir and settings at
 * a fresh temporary folder; each test creates the files it needs there and then asks for the path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/settings.h"
#include "shared.h"
#include "shell/control_file.h"
#include "shell/state.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

TEST(EntryPath, FirstWordAsWritten) {
  struct Case {
    const char* entry;
    const char* path;
  } cases[] = {
      {"c:/cfg/mail.ctl   main mailer", "c:/cfg/mail.ctl"},
      {"   c:/cfg/mail.ctl   main mailer", "c:/cfg/mail.ctl"},
      {"Mail.CFG", "Mail.CFG"},  // no blank: the whole entry, case kept
      {"   alone", "alone"},
      {"", ""},
      {"     ", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kv::EntryPath(c.entry), c.path) << c.entry;
}

// The mark counts with a blank before it and its equals sign, so "see--check=lint" and "--check
// it" stay in the text. The command runs to the end of the entry, blanks included, and the blanks
// before the mark are dropped from the shown text.
TEST(EntryCheck, AfterTheFirstWordABlankAndTheMark) {
  struct Case {
    const char* entry;
    const char* check;
    const char* shown;
  } cases[] = {
      {"mail.cfg   Main mailer  --check=/usr/bin/lint -q", "/usr/bin/lint -q",
       "mail.cfg   Main mailer"},
      {"mail.cfg\t--check=lint", "lint", "mail.cfg"},
      // Entries of existing control files stay as they were.
      {"mail.cfg   Main mailer", "", "mail.cfg   Main mailer"},
      {"--check=lint", "", "--check=lint"},  // the path itself
      {"mail.cfg  see--check=lint", "", "mail.cfg  see--check=lint"},
      {"mail.cfg  Do --check it", "", "mail.cfg  Do --check it"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kv::EntryCheck(c.entry), c.check) << c.entry;
    EXPECT_EQ(kv::EntryWithoutCheck(c.entry), c.shown) << c.entry;
  }
}

namespace {

// The folders come first, since an ofstream creates none and would fail silently.
void Touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x\r\n";
}

// A home directory and a config home in a fresh temporary directory.
class ControlFilePathTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "bin");
    kv::HomeDir = (root_ / "bin").string() + "/";
    saved_ = kv::pc::CurrentSettings();
    kv::pc::Settings s = saved_;
    s.configHome = (root_ / "config").string();
    kv::pc::UseSettings(s);
  }
  // Without this a test's changes would reach the next one. HomeDir goes back to empty, not to an
  // earlier value.
  void TearDown() override {
    kv::pc::UseSettings(saved_);
    kv::HomeDir.clear();
  }
  kvtest::TempFolder tmp_;
  // Must stay declared after tmp_, whose folder its initialiser reads.
  fs::path root_ = tmp_.Dir();
  kv::pc::Settings saved_;
};

}  // namespace

TEST_F(ControlFilePathTest, BesideTheProgramFirst) {
  Touch(root_ / "bin/kvedit.ctl");
  Touch(root_ / "config/kvedit/kvedit.ctl");
  EXPECT_EQ(kv::ControlFilePath(), kv::HomeDir + "kvedit.ctl");
}

TEST_F(ControlFilePathTest, TheUsersWhenNoneBesideTheProgram) {
  Touch(root_ / "config/kvedit/kvedit.ctl");
  EXPECT_EQ(kv::ControlFilePath(),
            (root_ / "config/kvedit/kvedit.ctl").string());
}

TEST_F(ControlFilePathTest, NeitherNamesTheOneBesideTheProgram) {
  EXPECT_EQ(kv::ControlFilePath(), kv::HomeDir + "kvedit.ctl");
  kv::pc::Settings s = kv::pc::CurrentSettings();
  s.configHome.clear();
  kv::pc::UseSettings(s);
  // The file exists this time, so it is the empty configHome that rules it out.
  Touch(root_ / "config/kvedit/kvedit.ctl");
  EXPECT_EQ(kv::ControlFilePath(), kv::HomeDir + "kvedit.ctl");
}

TEST(ConfigHome, FromTheEnvironment) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* configHome;
  } cases[] = {
      {"/x/conf", "/home/u", "/x/conf"},
      {"relative/conf", "/home/u", "/home/u/.config"},  // relative: ignored
      {nullptr, "/home/u", "/home/u/.config"},
      {"", "", ""},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    // Other names get null, as getenv gives for an unset variable, so the real environment has no
    // influence.
    auto s = kv::pc::ReadSettings([&](const char* name) -> const char* {
      std::string n = name;
      if (n == "XDG_CONFIG_HOME") return c.xdg;
      if (n == "HOME") return c.home;
      return nullptr;
    });
    EXPECT_EQ(s.configHome, c.configHome);
  }
}
