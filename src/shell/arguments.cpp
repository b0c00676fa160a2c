// Reading the command line: options, places and files.
#include "shell/arguments.h"

#include <string_view>

namespace kv {

namespace {

// Beyond any document's lines and columns; a larger figure means the same.
constexpr int kFarthest = 999999999;

// A line or column figure: digits only, 1 or more; 0 when it is not one.
int PlaceNumber(std::string_view digits) {
  if (digits.empty()) return 0;
  long long n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    if (n <= kFarthest) n = n * 10 + (c - '0');
  }
  return n > kFarthest ? kFarthest : static_cast<int>(n);
}

// "+LINE" or "+LINE:COLUMN" into place; false when it is neither.
bool ReadPlace(std::string_view arg, FileToEdit& place) {
  arg.remove_prefix(1);
  const size_t colon = arg.find(':');
  place.line = PlaceNumber(arg.substr(0, colon));
  place.column =
      colon == std::string_view::npos ? 0 : PlaceNumber(arg.substr(colon + 1));
  return place.line > 0 &&
         (colon == std::string_view::npos || place.column > 0);
}

std::string SeeHelp(const std::string& what) {
  return what + ": see kvedit --help";
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  bool options = true;
  FileToEdit next;        // the place for the next file
  std::string nextPlace;  // the argument that gave it, while it waits
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options &&
        (a == "--encoding" || a == "-e" || a.starts_with("--encoding="))) {
      std::string name;
      if (a.starts_with("--encoding=")) {
        name = a.substr(11);
      } else if (i + 1 < args.size()) {
        name = args[++i];
      } else {
        cl.problem =
            a + " needs the name of an encoding: " + pc::KnownEncodingNames();
        return cl;
      }
      pc::Encoding e;
      if (!pc::EncodingOfName(name, e)) {
        cl.problem = "unknown encoding \"" + name + "\": the known ones are " +
                     pc::KnownEncodingNames();
        return cl;
      }
      cl.encoding = e;
    } else if (options && (a == "--check" || a.starts_with("--check="))) {
      std::string command;
      if (a != "--check")
        command = a.substr(8);
      else if (i + 1 < args.size())
        command = args[++i];
      if (command.find_first_not_of(" \t") == std::string::npos) {
        cl.problem = SeeHelp(a + " needs a command (--check=COMMAND)");
        return cl;
      }
      cl.check = command;
    } else if (options && (a == "--help" || a == "-h")) {
      cl.help = true;
      return cl;
    } else if (options && a == "--version") {
      cl.version = true;
      return cl;
    } else if (options && a == "--") {
      options = false;  // what follows are file names, whatever they are
    } else if (options && a == "--mono") {
      cl.mono = true;
    } else if (options && a == "--keys") {
      cl.keys = true;
    } else if (options && a.starts_with('+')) {
      if (!ReadPlace(a, next)) {
        cl.problem = SeeHelp("unknown option \"" + a +
                             "\" (a place: +LINE or +LINE:COLUMN)");
        return cl;
      }
      nextPlace = a;
    } else if (options && a.starts_with('-')) {
      cl.problem = SeeHelp("unknown option \"" + a + "\"");
      return cl;
    } else if (a.empty()) {
      cl.problem = SeeHelp("an empty argument names no file");
      return cl;
    } else {
      next.path = a;
      cl.files.push_back(next);
      next = FileToEdit();
      nextPlace.clear();
    }
  }
  if (!nextPlace.empty())
    cl.problem = SeeHelp("\"" + nextPlace + "\" is not followed by a file");
  else if (!cl.check.empty() && cl.files.empty())
    cl.problem = SeeHelp(
        "--check needs a FILE to check (the menu's files name theirs in "
        "kvedit.ctl)");
  return cl;
}

}  // namespace kv
