// A console presents the video array and delivers keys. The terminal console
// runs for a person; the script console runs the program's code in tests.
#pragma once

#include <string>
#include <vector>

namespace kv::pc {

// One key as the PC keyboard service reports it: a character code, or 0 and
// an extended code; shift is the state of the two Shift keys with it. A
// key with resize set is no key: the terminal's size changed (Rows and
// Columns give the new one).
struct RawKey {
  int ascii = 0;
  int scan = 0;
  bool shift = false;
  // The character typed, when the terminal told it as Unicode (0 when not):
  // one code page 866 lacks has ascii and scan 0.
  char32_t text = 0;
  bool resize = false;
};

class Console {
 public:
  virtual ~Console() = default;
  // The terminal's size now, in rows and columns; the screen takes it at
  // start and after each resize that leaves it at least 80 x 24.
  virtual int Rows() = 0;
  virtual int Columns() = 0;
  // Drops every key already waiting: called once a question is on the
  // screen, so that keys typed before it cannot answer it.
  virtual void DiscardTypeAhead() = 0;
  // Shows the array (changed cells only) and blocks until a key arrives.
  virtual RawKey WaitKey() = 0;
  virtual void Beep() = 0;
  // Shows the array now (before a long piece of work or the end).
  virtual void Present() = 0;
  // Shows the array as Present does, but only if the work that follows is
  // still going after a moment (a progress notice); the next frame, beep or
  // finish comes first otherwise, and the array alone then held it.
  virtual void PresentSoon() { Present(); }
  // Leaves full-screen mode. With printScreen the text the screen holds is
  // written on the normal screen afterwards (exit banner, fault report).
  virtual void Finish(bool printScreen) = 0;
  // A scroll of rows top..bottom by count lines (up when count > 0) that the
  // array has just undergone; a terminal may send a scroll instead of cells.
  virtual void Scrolled(int top, int bottom, int count) {
    (void)top, (void)bottom, (void)count;
  }
  // The next frame sends every cell, whatever the terminal is taken to show
  // (Ctrl+L: a screen another program wrote over).
  virtual void Repaint() {}
  // A file name as given (bytes in the terminal's encoding) as code page
  // 866 text to show; the bytes themselves unless the terminal tells
  // otherwise.
  virtual std::string NameText(const std::string& bytes) { return bytes; }
};

// The console in use. Set once at start (the terminal or a test's script).
Console& CurrentConsole();
void SetConsole(Console* console);

// Beep through the current console.
void Beep();
// A file name as the current console shows it (NameText).
std::string NameShown(const std::string& bytes);

// Text the screen holds, rows 1..last non-blank row, trailing blanks dropped,
// as the characters its cells show (CellCharacter): what Finish(true)
// prints.
std::vector<std::u32string> ScreenText();

}  // namespace kv::pc
