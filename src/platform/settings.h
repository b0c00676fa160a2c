// Settings read from the environment at start, each with a shipped default.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/encoding.h"

namespace kv::pc {

struct Settings {
  std::string author;   // KVEDIT_AUTHOR: the authorship line (44 chars shipped)
  std::string contact;  // KVEDIT_CONTACT: whom to tell of faults and ideas
  long memory = 4194304;  // KVEDIT_MEMORY: the pool size in bytes
  std::string devHost;    // KVEDIT_DEVHOST: marker of a development host's path
  bool mono = false;      // NO_COLOR set (or --mono): monochrome mapping
  // KVEDIT_ENCODING (or --encoding): the encoding documents are read in;
  // recognised from each file when empty.
  std::optional<Encoding> encoding;
  // XDG_CONFIG_HOME when absolute, else HOME + "/.config", else empty: where
  // an installed program looks for kvedit/kvedit.ctl.
  std::string configHome;
  // The locale's language is Russian (LC_ALL, else LC_MESSAGES, else LANG
  // begins with "ru"): the help's key list is in Russian.
  bool russian = false;
  // Why a setting was refused (a value that is not a plain number within
  // its range), or empty: the program then does not start.
  std::string problem;
};

// The range of KVEDIT_MEMORY: from what the smallest document needs (the
// 32 KiB the loader keeps free, and a few lines) to a ceiling far past the
// largest document (32 767 lines of 80 bytes, 2.6 MB) that the title bar's
// free-memory figure still shows in its six digits of KiB.
constexpr long kMinMemory = 33792;
constexpr long kMaxMemory = 536870912;

// Reads the settings through lookup (getenv for the program, a table in
// tests); a missing or empty value keeps the default. Texts are taken as
// UTF-8 and held in code page 866. A number is only decimal digits, within
// its range; anything else sets problem.
Settings ReadSettings(const std::function<const char*(const char*)>& lookup);

// The settings in force, set once at start.
const Settings& CurrentSettings();
void UseSettings(const Settings& settings);
inline bool RussianLocale() { return CurrentSettings().russian; }

}  // namespace kv::pc
