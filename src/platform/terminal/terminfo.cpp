/*
 * Loads the terminfo entry of TERM through ncurses and hands out its capabilities as strings,
 * numbers and flags. Capability and CapsOfTerminfo read the entry ncurses holds as current, so one
 * has to be loaded first. Padding is stripped when a capability is read and again after its
 * parameters are expanded, and a capability the terminal lacks is an empty string.
 */
#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>

namespace kv::pc {

bool LoadTerminfo() {
  int err = 0;
  // With err given, setupterm returns an error; with a null pointer it would print a message and
  // exit the program.
  return setupterm(nullptr, STDOUT_FILENO, &err) == OK;
}

void UnloadTerminfo() { del_curterm(cur_term); }

std::string Capability(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  // Null means the terminal lacks it, -1 that the name is no string capability.
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return "";
  return WithoutPadding(s);
}

std::string Param(const std::string& cap, int a) {
  if (cap.empty()) return "";
  const char* s = tiparm(cap.c_str(), a);
  return s ? WithoutPadding(s) : "";
}

std::string Param(const std::string& cap, int a, int b) {
  if (cap.empty()) return "";
  const char* s = tiparm(cap.c_str(), a, b);
  return s ? WithoutPadding(s) : "";
}

std::string WithoutPadding(const std::string& cap) {
  std::string out;
  for (size_t i = 0; i < cap.size(); ++i) {
    // "a$<5>b" becomes "ab"; a "$<" with no closing ">" stays as text.
    if (cap[i] == '$' && i + 1 < cap.size() && cap[i + 1] == '<') {
      size_t end = cap.find('>', i + 2);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    out += cap[i];
  }
  return out;
}

TermCaps CapsOfTerminfo() {
  TermCaps c;
  c.cup = Capability("cup");
  c.cuf = Capability("cuf");
  c.cr = Capability("cr");
  c.cud1 = Capability("cud1");
  c.hpa = Capability("hpa");
  c.cub1 = Capability("cub1");
  c.setaf = Capability("setaf");
  c.setab = Capability("setab");
  c.sgr0 = Capability("sgr0");
  c.bold = Capability("bold");
  c.dim = Capability("dim");
  c.rev = Capability("rev");
  c.el = Capability("el");
  c.csr = Capability("csr");
  c.ind = Capability("ind");
  c.ri = Capability("ri");
  c.indn = Capability("indn");
  c.rin = Capability("rin");
  c.civis = Capability("civis");
  c.cnorm = Capability("cnorm");
  c.clear = Capability("clear");
  // Only the repeat's own part, when it begins with the character: the
  // renderer has sent that already.
  if (std::string rep = Capability("rep"); rep.rfind("%p1%c", 0) == 0)
    c.rep = rep.substr(5);

  c.bce = tigetflag(const_cast<char*>("bce")) > 0;
  c.am = tigetflag(const_cast<char*>("am")) > 0;
  c.xenl = tigetflag(const_cast<char*>("xenl")) > 0;
  // tigetnum is negative when the entry has no such number; that counts as 0 here.
  c.colours = std::max(0, tigetnum(const_cast<char*>("colors")));
  c.pairs = std::max(0, tigetnum(const_cast<char*>("pairs")));
  return c;
}

}  // namespace kv::pc
