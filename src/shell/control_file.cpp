#include "shell/control_file.h"

#include <filesystem>
#include <system_error>

#include "platform/settings.h"
#include "shared.h"
#include "shell/state.h"

namespace kv {

namespace {

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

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
