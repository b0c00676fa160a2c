// Calls for the editor's cases that need more than a command line.
//   EditorProgram ARG...   runs the whole program with these arguments (as
//                          the `args` file would), after the calls before it
//                          have armed their seams (FailNextWrite, ...); a
//                          seam left armed is disarmed afterwards
#include <string>
#include <vector>

#include "platform/process/errors.h"
#include "platform/process/testhooks.h"
#include "runner.h"
#include "shell/shell.h"

namespace {

using Args = std::vector<std::string>;

kvtest::CallRegistrar program("EditorProgram", [](const Args& a) {
  Args args;
  for (size_t i = 0; i < a.size(); ++i) args.push_back(kvtest::Text(a, i));
  try {
    kv::KvMain(args);
  } catch (const kv::ScriptEnd&) {
    kv::pc::FailWritesWith(0);
    throw;
  }
  kv::pc::FailWritesWith(0);
});

}  // namespace
