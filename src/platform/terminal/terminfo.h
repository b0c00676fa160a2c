// The terminal's terminfo entry: loading it, its capabilities as strings
// without padding, and their parameters expanded. The console and the
// renderer read terminfo only through here.
#pragma once

#include <string>

namespace kv::pc {

// Loads the entry of TERM for standard output (setupterm); false when TERM
// is unset or unknown.
bool LoadTerminfo();
// Frees the entry loaded (after a look at it only).
void UnloadTerminfo();

// A string capability of the entry loaded, without padding; empty when the
// terminal lacks it.
std::string Capability(const char* name);

// cap with its parameters expanded, without padding; empty for an empty cap.
std::string Param(const std::string& cap, int a);
std::string Param(const std::string& cap, int a, int b);

// The terminal's capabilities the renderer uses; empty when it lacks one.
struct TermCaps {
  std::string cup, cuf, setaf, setab, sgr0, bold, dim, rev, el, csr, ind, ri,
      indn, rin, civis, cnorm, clear;
  std::string cr, cud1;  // to column 1, one row down: the start of a row
  std::string hpa;       // to a column of the same row
  std::string cub1;      // one column left
  std::string rep;       // repeat the character before, count as %p2
  bool bce = false;      // erasing fills with the current background
  bool am = false;       // writing the last column wraps...
  bool xenl = false;     // ...only at the next character
  int colours = 0;
  int pairs = 0;
  // The tty sends LF as it is (no CR added): cud1 and ind keep the column.
  bool rawLf = false;
};

// A capability without its padding ($<5>): a terminal emulator needs none,
// and the delay would show as text.
std::string WithoutPadding(const std::string& cap);

// The capabilities the renderer uses, of the entry loaded.
TermCaps CapsOfTerminfo();

}  // namespace kv::pc
