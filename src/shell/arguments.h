// The command line: the options, and the files to edit in turn, each with
// the place to start at.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/encoding.h"

namespace kv {

// A file named on the command line; line 0: no place was given (the
// section list is offered as usual), column 0: the line's start.
struct FileToEdit {
  std::string path;
  int line = 0, column = 0;
  bool operator==(const FileToEdit&) const = default;
};

struct CommandLine {
  bool help = false, version = false, mono = false, keys = false;
  std::optional<pc::Encoding> encoding;
  // --check=COMMAND: the command each save of every file runs on the new
  // text first; empty when none was given.
  std::string check;
  std::vector<FileToEdit> files;
  // Why the arguments are refused, as one line for standard error; empty
  // when they are not.
  std::string problem;
};

// The arguments after the program's name, read as Unix tools read theirs:
// options anywhere before "--" (--help and --version end the reading),
// every other argument a file, "+LINE" or "+LINE:COLUMN" the place in the
// file after it. An argument starting with "-" or "+" that is none of
// these, before "--", is refused; so are a check without a command or
// without a file to check.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace kv
