// What the program learns of its surroundings: the screen's size, its own
// directory, and the file name in a path.
#include <algorithm>

#include "platform/console/console.h"
#include "platform/console/video.h"
#include "platform/process/errors.h"
#include "platform/process/settings.h"
#include "platform/process/testhooks.h"
#include "screen/keys.h"
#include "screen/video_lib.h"

namespace kv {

int RowsVC() { return std::max(pc::CurrentConsole().Rows(), pc::kLeastRows); }

int ColumnsVC() {
  return std::max(pc::CurrentConsole().Columns(), pc::kLeastColumns);
}

std::string HomeDirVC() {
  // 128 columns hold the usual path; a longer one gets a field of its own
  // length, so that it is never cut.
  std::string field(std::max<size_t>(128, pc::ExecutablePath().size()), ' ');
  ProgramPath(field);
  const std::string& marker = pc::CurrentSettings().devHost;
  if (!marker.empty() && field.find(marker) != std::string::npos) return "";
  size_t slash = field.rfind('/');
  if (slash == std::string::npos) return "";
  return field.substr(0, slash + 1);
}

std::string FileNameVC(const std::string& path) {
  // Shown in the terminal's encoding; the path itself stays as given.
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return pc::NameShown(path);
  return pc::NameShown(path.substr(slash + 1));
}

}  // namespace kv
