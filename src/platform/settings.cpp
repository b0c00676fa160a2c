#include "platform/settings.h"

#include <string>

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
  auto number = [&](const char* name, long& out, long min, long max) {
    const char* v = lookup(name);
    if (!v || !*v) return;
    // Digits only: no sign, blanks, exponent or other base; the length test
    // keeps the value from overflowing.
    std::string t = v;
    bool plain = t.size() <= 12 &&
                 t.find_first_not_of("0123456789") == std::string::npos;
    long n = plain ? std::stol(t) : -1;
    if (n >= min && n <= max) {
      out = n;
    } else if (s.problem.empty()) {
      s.problem = std::string(name) + " must be a whole number of bytes from " +
                  std::to_string(min) + " to " + std::to_string(max) +
                  ", not \"" + t + "\"";
    }
  };
  number("KVEDIT_MEMORY", s.memory, kMinMemory, kMaxMemory);
  if (const char* v = lookup("KVEDIT_ENCODING"); v && *v) {
    Encoding e;
    if (EncodingOfName(v, e))
      s.encoding = e;
    else if (s.problem.empty())
      s.problem = "KVEDIT_ENCODING must be one of " + KnownEncodingNames() +
                  ", not \"" + std::string(v) + "\"";
  }
  if (const char* nc = lookup("NO_COLOR"); nc && *nc) s.mono = true;
  // The first of these that is set names the language of messages.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = lookup(name);
    if (!v || !*v) continue;
    s.russian = std::string(v).rfind("ru", 0) == 0;
    break;
  }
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
