#include <exception>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/pool.h"
#include "platform/settings.h"
#include "platform/video.h"
#include "screen/ending.h"
#include "screen/keys.h"
#include "shared.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace kv {

namespace {

// The arguments as one command tail without its leading blanks; the letter
// case is kept, since the file system tells cases apart.
std::string CommandTail(const std::vector<std::string>& args) {
  std::string tail;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) tail += ' ';
    tail += args[i];
  }
  size_t start = tail.find_first_not_of(' ');
  return start == std::string::npos ? "" : tail.substr(start);
}

// Start-up and the run; always leaves through one of the endings.
[[noreturn]] void Run(const std::vector<std::string>& args) {
  pc::ShowCursor(false);
  ResetSharedState();
  SetPoolSize(pc::CurrentSettings().memory);
  TextLines.Clear();
  ControlLines.Clear();
  SectionList.Dim(1);
  ScreenRows = RowsVC();
  ScreenColumns = ColumnsVC();
  pc::SetScreenSize(ScreenRows, ScreenColumns);
  HomeDir = HomeDirVC();
  FrameVC(" KORVEL Configurations Editor");
  std::string tail = CommandTail(args);
  if (!tail.empty()) {
    EditFromCommandLine(tail);
    EndQuietly();
  }
  if (RunFileMenu() == 0) EndQuietly();
  ExitBanner();
}

}  // namespace

int KvMain(const std::vector<std::string>& args) {
  try {
    try {
      Run(args);
    } catch (...) {
      FaultReport(FailureNumber(), " in KVEDIT module");
    }
  } catch (const ProgramExit& e) {
    pc::CurrentConsole().Finish(e.printScreen);
    return e.status;
  }
}

}  // namespace kv
