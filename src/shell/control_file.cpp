/*
 * Decides which control file is read and takes its entries apart by plain text search, with no
 * state kept between calls. An entry is a path, then free text, then optionally a check command
 * that runs to the end of the line. The check's start is found in one helper, so the command and
 * the entry shown without it split at the same place.
 */
#include "shell/control_file.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/settings.h"
#include "shared.h"
#include "shell/state.h"

namespace kv {

namespace {

bool Exists(const std::string& path) {
  std::error_code ec;
  // With the error code passed, a path that cannot be examined counts as absent instead of
  // throwing.
  return std::filesystem::exists(path, ec);
}

constexpr std::string_view kCheckMark = "--check=";

// Where the mark begins (its blank before it counted out), npos when none.
size_t CheckAt(const std::string& entry) {
  const size_t start = entry.find_first_not_of(" \t");
  if (start == std::string::npos) return std::string::npos;
  const size_t word = entry.find_first_of(" \t", start);
  if (word == std::string::npos) return std::string::npos;
  // In "a.cfg --check=lint -q" the first word ends at 5 and the mark is at 6, so the command
  // starts at 14. A mark inside a longer word, as in "x--check=", is passed over.
  for (size_t at = entry.find(kCheckMark, word); at != std::string::npos;
       at = entry.find(kCheckMark, at + 1))
    if (entry[at - 1] == ' ' || entry[at - 1] == '\t') return at;
  return std::string::npos;
}

}  // namespace

std::string EntryCheck(const std::string& entry) {
  const size_t at = CheckAt(entry);
  return at == std::string::npos ? std::string()
                                 : entry.substr(at + kCheckMark.size());
}

std::string EntryWithoutCheck(const std::string& entry) {
  std::string shown = entry.substr(0, CheckAt(entry));
  // An entry of blanks alone gives npos here, and npos + 1 wraps to 0, so all of it is erased.
  shown.erase(shown.find_last_not_of(" \t") + 1);
  return shown;
}

std::string ControlFilePath() {
  std::string beside = HomeDir + "kvedit.ctl";
  if (Exists(beside)) return beside;
  const std::string& config = pc::CurrentSettings().configHome;
  if (!config.empty()) {
    std::string user = config + "/kvedit/kvedit.ctl";
    if (Exists(user)) return user;
  }
  return beside;
}

std::string EntryPath(const std::string& entry) {
  size_t start = entry.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  size_t end = entry.find(' ', start);
  return entry.substr(start, end == std::string::npos ? end : end - start);
}

}  // namespace kv
