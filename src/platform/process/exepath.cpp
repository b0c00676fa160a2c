/*
 * Finds the running program's path: the override if one is set, else where /proc/self/exe points.
 */
#include <unistd.h>

#include <climits>

#include "platform/process/testhooks.h"

namespace kv::pc {

namespace {
std::string& Override() {
  static std::string path;
  return path;
}
}  // namespace

void SetProgramPathOverride(const std::string& path) { Override() = path; }

std::string ExecutablePath() {
  // Setting an empty override brings the link back.
  if (!Override().empty()) return Override();
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  return std::string(buf, static_cast<size_t>(n));
}

}  // namespace kv::pc
