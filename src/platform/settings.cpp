#include "platform/settings.h"

#include <cstdlib>

#include "platform/cp866.h"

namespace kv::pc {

namespace {
Settings& Current() {
  static Settings current = ReadSettings([](const char*) { return nullptr; });
  return current;
}
}  // namespace

Settings ReadSettings(const std::function<const char*(const char*)>& lookup) {
  Settings s;
  // 44 characters: the list box and help window are sized by it.
  s.author = "Unix terminal edition by the kvedit authors.";
  s.contact = "the maintainers of kvedit";
  s.devHost = "valgrind";  // under valgrind the executable is its tool
  auto text = [&](const char* name, std::string& out) {
    const char* v = lookup(name);
    if (v && *v) out = Cp866OfUtf8(v);
  };
  text("KVEDIT_AUTHOR", s.author);
  text("KVEDIT_CONTACT", s.contact);
  text("KVEDIT_DEVHOST", s.devHost);
  if (const char* m = lookup("KVEDIT_MEMORY"); m && *m) {
    char* end = nullptr;
    long v = std::strtol(m, &end, 10);
    if (end && *end == '\0' && v > 0) s.memory = v;
  }
  if (const char* nc = lookup("NO_COLOR"); nc && *nc) s.mono = true;
  // A relative XDG_CONFIG_HOME is invalid and ignored.
  if (const char* x = lookup("XDG_CONFIG_HOME"); x && *x == '/')
    s.configHome = x;
  else if (const char* h = lookup("HOME"); h && *h)
    s.configHome = std::string(h) + "/.config";
  return s;
}

const Settings& CurrentSettings() { return Current(); }
void UseSettings(const Settings& settings) { Current() = settings; }

}  // namespace kv::pc
