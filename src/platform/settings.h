// Settings read from the environment at start, each with a shipped default.
#pragma once

#include <functional>
#include <string>

namespace kv::pc {

struct Settings {
  std::string author;      // KVEDIT_AUTHOR: the authorship line (44 chars shipped)
  std::string contact;     // KVEDIT_CONTACT: whom to tell of faults and ideas
  long memory = 4194304;   // KVEDIT_MEMORY: the pool size in bytes
  std::string devHost;     // KVEDIT_DEVHOST: marker of a development host's path
  bool mono = false;       // NO_COLOR set (or --mono): monochrome mapping
  // XDG_CONFIG_HOME when absolute, else HOME + "/.config", else empty: where
  // an installed program looks for kvedit/kvedit.ctl.
  std::string configHome;
};

// Reads the settings through lookup (getenv for the program, a table in
// tests); a missing or empty value keeps the default. Texts are taken as
// UTF-8 and held in code page 866.
Settings ReadSettings(const std::function<const char*(const char*)>& lookup);

// The settings in force, set once at start.
const Settings& CurrentSettings();
void UseSettings(const Settings& settings);

}  // namespace kv::pc
