#include <exception>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/video.h"
#include "platform/process/errors.h"
#include "platform/process/pool.h"
#include "platform/process/settings.h"
#include "screen/ending.h"
#include "screen/keys.h"
#include "shared.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace kv {

namespace {

// Start-up and the run; always leaves through one of the endings.
[[noreturn]] void Run(const CommandLine& cl) {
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
  if (!cl.files.empty()) {
    // Leaving one opens the next; after the last the program ends.
    for (const FileToEdit& file : cl.files) EditFromCommandLine(file, cl.check);
    EndQuietly();
  }
  if (RunFileMenu() == 0) EndQuietly();
  ExitBanner();
}

}  // namespace

int KvMain(const std::vector<std::string>& args) {
  // main refuses bad arguments before the console starts; here (the tests)
  // they end the run before anything is drawn.
  const CommandLine cl = ParseCommandLine(args);
  if (!cl.problem.empty()) return 1;
  try {
    try {
      Run(cl);
    } catch (...) {
      FaultReport(FailureNumber(), " in KVEDIT module");
    }
  } catch (const ProgramExit& e) {
    pc::CurrentConsole().Finish(e.printScreen);
    return e.status;
  }
}

}  // namespace kv
