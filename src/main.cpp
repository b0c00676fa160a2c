// Placeholder until the terminal console exists.
#include "shell/shell.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return kv::KvMain(args);
}
