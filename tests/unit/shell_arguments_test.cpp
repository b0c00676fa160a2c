// The command line's rules: options, places and files, and what is
// refused before the screen is touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/arguments.h"

namespace {

using kv::FileToEdit;
using Args = std::vector<std::string>;

TEST(CommandLine, FilesInTurnEachAtItsPlace) {
  const struct {
    Args args;
    std::vector<FileToEdit> files;
  } cases[] = {
      {{}, {}},
      {{"a.cfg"}, {{"a.cfg"}}},
      {{"a.cfg", "b.cfg"}, {{"a.cfg"}, {"b.cfg"}}},
      {{"My Mail.CFG"}, {{"My Mail.CFG"}}},  // one argument, one name
      {{"   "}, {{"   "}}},
      {{"+12", "a.cfg"}, {{"a.cfg", 12}}},
      {{"+12:7", "a.cfg"}, {{"a.cfg", 12, 7}}},
      {{"+007", "a.cfg"}, {{"a.cfg", 7}}},
      // The place is the next file's only; the last of two counts.
      {{"+3", "a.cfg", "b.cfg"}, {{"a.cfg", 3}, {"b.cfg"}}},
      {{"a.cfg", "+3", "b.cfg"}, {{"a.cfg"}, {"b.cfg", 3}}},
      {{"+3", "+4:2", "a.cfg"}, {{"a.cfg", 4, 2}}},
      // Beyond any document: the farthest, not an overflow.
      {{"+99999999999999999999", "a.cfg"}, {{"a.cfg", 999999999}}},
      // Options anywhere before "--", and kept apart from the files.
      {{"a.cfg", "--mono", "+2", "--keys", "b.cfg"}, {{"a.cfg"}, {"b.cfg", 2}}},
      {{"--", "-x.cfg", "+5", "--help"}, {{"-x.cfg"}, {"+5"}, {"--help"}}},
      {{"+5", "--", "-x.cfg"}, {{"-x.cfg", 5}}},
  };
  for (const auto& c : cases) {
    const kv::CommandLine cl = kv::ParseCommandLine(c.args);
    EXPECT_EQ(cl.problem, "") << testing::PrintToString(c.args);
    EXPECT_EQ(cl.files, c.files) << testing::PrintToString(c.args);
  }
}

TEST(CommandLine, BadArgumentsAreRefusedNamingThemAndHelp) {
  const struct {
    Args args;
    std::string problem;
  } cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\": see kvedit --help"},
      {{"-x"}, "unknown option \"-x\": see kvedit --help"},
      {{"-"}, "unknown option \"-\": see kvedit --help"},
      {{"-hx"}, "unknown option \"-hx\": see kvedit --help"},
      {{"--Mono"}, "unknown option \"--Mono\": see kvedit --help"},
      {{"a.cfg", "--bogus", "--help"},
       "unknown option \"--bogus\": see kvedit --help"},
      {{""}, "an empty argument names no file: see kvedit --help"},
      {{"+12"}, "\"+12\" is not followed by a file: see kvedit --help"},
      {{"a.cfg", "+12"},
       "\"+12\" is not followed by a file: see kvedit --help"},
      {{"--encoding", "zz", "a.cfg"},
       "unknown encoding \"zz\": the known ones are " +
           kv::pc::KnownEncodingNames()},
      {{"-e"},
       "-e needs the name of an encoding: " + kv::pc::KnownEncodingNames()},
      {{"--check=", "a.cfg"},
       "--check= needs a command (--check=COMMAND): see kvedit --help"},
      {{"a.cfg", "--check"},
       "--check needs a command (--check=COMMAND): see kvedit --help"},
      {{"--check=x", "a.cfg", "--check", " \t"},
       "--check needs a command (--check=COMMAND): see kvedit --help"},
      {{"--check=lint -q"},
       "--check needs a FILE to check (the menu's files name theirs in "
       "kvedit.ctl): see kvedit --help"},
  };
  for (const auto& c : cases) {
    const kv::CommandLine cl = kv::ParseCommandLine(c.args);
    EXPECT_EQ(cl.problem, c.problem) << testing::PrintToString(c.args);
  }
  // A place that is no place: not a number, 0, a column left out or 0.
  for (const char* bad : {"+", "+0", "+x", "+1x", "+-3", "+3:", "+3:0", "+:4",
                          "+3:4:5", "+3:x", "+ 3"}) {
    const kv::CommandLine cl = kv::ParseCommandLine({bad, "a.cfg"});
    EXPECT_EQ(cl.problem, "unknown option \"" + std::string(bad) +
                              "\" (a place: +LINE or +LINE:COLUMN): see "
                              "kvedit --help")
        << bad;
  }
}

TEST(CommandLine, TheOptionsAsBefore) {
  kv::CommandLine cl =
      kv::ParseCommandLine({"--mono", "-e", "koi8-r", "--keys", "a.cfg"});
  EXPECT_TRUE(cl.mono);
  EXPECT_TRUE(cl.keys);
  EXPECT_EQ(cl.encoding, kv::pc::Encoding::kKoi8r);
  cl = kv::ParseCommandLine({"--encoding=utf8"});
  EXPECT_EQ(cl.encoding, kv::pc::Encoding::kUtf8);
  EXPECT_TRUE(cl.files.empty());
  // --help and --version end the reading: what follows is not looked at.
  cl = kv::ParseCommandLine({"a.cfg", "-h", "--bogus"});
  EXPECT_TRUE(cl.help);
  EXPECT_EQ(cl.problem, "");
  cl = kv::ParseCommandLine({"--version", "+0"});
  EXPECT_TRUE(cl.version);
  EXPECT_EQ(cl.problem, "");
  EXPECT_FALSE(kv::ParseCommandLine({"--", "--help"}).help);
  // The check, in either form, the last one given.
  cl = kv::ParseCommandLine({"a.cfg", "--check=lint -q", "b.cfg"});
  EXPECT_EQ(cl.check, "lint -q");
  EXPECT_EQ(cl.files.size(), 2u);
  cl = kv::ParseCommandLine({"--check", "one", "--check", "two", "a.cfg"});
  EXPECT_EQ(cl.check, "two");
  EXPECT_EQ(kv::ParseCommandLine({"--", "--check=x"}).files.size(), 1u);
}

}  // namespace
