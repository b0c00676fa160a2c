// The entry point: options that need no terminal, the checks that the
// terminal will do, then the program on the terminal console.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/video.h"
#include "platform/files/file.h"
#include "platform/process/errors.h"
#include "platform/process/settings.h"
#include "platform/terminal/printable.h"
#include "platform/terminal/terminal_console.h"
#include "shell/arguments.h"
#include "shell/keytest.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
  // Every argument is looked at before the screen is touched: a bad one
  // leaves the terminal as it was.
  const std::vector<std::string> args(argv + 1, argv + argc);
  const kv::CommandLine cl = kv::ParseCommandLine(args);
  if (!cl.problem.empty()) {
    kv::pc::Say(cl.problem);
    return 1;
  }
  if (cl.help) {
    std::printf("%s\n", kv::UsageText().c_str());
    return 0;
  }
  if (cl.version) {
    std::printf("%s\n", kv::VersionText().c_str());
    return 0;
  }

  kv::pc::Settings settings = kv::pc::ReadSettings(std::getenv);
  if (!settings.problem.empty()) {
    kv::pc::Say(settings.problem);
    return 1;
  }
  std::string problem =
      kv::pc::TerminalStartProblem(kv::pc::kLeastRows, kv::pc::kLeastColumns);
  if (!problem.empty()) {
    kv::pc::Say(problem);
    return 1;
  }
  if (cl.mono) settings.mono = true;
  if (cl.encoding) settings.encoding = cl.encoding;
  kv::pc::UseSettings(settings);

  int status = 0;
  try {
    kv::pc::TerminalConsole console(settings.mono);
    kv::pc::SetConsole(&console);
    try {
      if (cl.keys) {
        status = kv::KeyTestVC();
        console.Finish(false);
      } else {
        status = kv::KvMain(args);
      }
    } catch (const kv::TerminateRequest&) {
      // The editor has saved what it could; the terminal goes back.
      console.Finish(false);
      status = 0;
    } catch (const kv::ProgramExit& e) {
      console.Finish(e.printScreen);
      status = e.status;
    } catch (const kv::VcError& e) {
      console.Finish(false);
      kv::pc::Say("error " + std::to_string(e.number));
      status = 1;
    }
    console.Finish(false);
  } catch (const std::exception& e) {
    kv::pc::Say(e.what());
    return 1;
  }
  // Said once the terminal is back, where the user can read it.
  for (const std::string& copy : kv::pc::EmergencyCopiesWritten())
    kv::pc::Say("unsaved changes were written to " + copy);
  // An end that lost changes must not look like a clean one.
  for (const std::string& doc : kv::pc::EmergencyCopiesFailed()) {
    kv::pc::Say("unsaved changes to " + doc +
                " were lost: no copy could be written");
    status = 1;
  }
  return status;
}
