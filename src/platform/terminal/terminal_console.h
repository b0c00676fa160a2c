// The console that runs for a person: the video array shown on a terminal
// through its terminfo capabilities, keys read from it. The constructor enters
// full-screen mode; Finish (or the destructor) leaves it and restores the
// terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/terminal/keydecode.h"
#include "platform/terminal/terminal_cells.h"
#include "platform/terminal/terminal_output.h"

namespace kv::pc {

// Why the program cannot start on this terminal (standard input or output
// not a terminal, an unknown terminal type, fewer than columns x rows), or
// empty when it can. Touches nothing on the terminal.
std::string TerminalStartProblem(int rows, int columns);

class TerminalConsole : public Console {
 public:
  // mono: the monochrome mapping whatever the terminal's colours.
  explicit TerminalConsole(bool mono);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // The terminal's size, as of the last resize the console has taken; a
  // change is reported once among the keys (RawKey::resize).
  int Rows() override { return rows_; }
  int Columns() override { return columns_; }
  void DiscardTypeAhead() override;
  RawKey WaitKey() override;
  void Beep() override;
  void Present() override;
  void PresentSoon() override;
  void Finish(bool printScreen) override;
  void Scrolled(int top, int bottom, int count) override;
  void Repaint() override;
  // In a UTF-8 locale a name in UTF-8 shows its letters.
  std::string NameText(const std::string& bytes) override;

 private:
  void CollectSignals();
  void EnterScreen();
  void LeaveScreen();
  void Resize();
  void ReadInput();
  void Draw();
  void Settle();
  void ArmCrashReset(int rows);

  int rows_ = 25;
  int columns_ = 80;
  Charset charset_ = Charset::kUtf8;
  ColourDepth depth_ = ColourDepth::kMono;
  KeyTable table_;
  int escDelay_ = 40;    // ms: a lone ESC is Esc after this long
  std::string pending_;  // bytes read but not yet a whole key
  DecodeState state_;
  std::deque<QueuedKey> keys_;              // keys decoded but not yet read
  std::unique_ptr<TerminalOutput> output_;  // what the terminal shows
  // What it shows once a held-back frame has been written.
  std::unique_ptr<TerminalOutput> held_;
  std::string bell_;
  bool resized_ = false;
  int request_ = 0;    // a signal asking the program to end
  bool gone_ = false;  // the terminal has gone away
  bool finished_ = false;
  std::string enter_;  // full-screen mode and our own modes on
  std::string leave_;  // our own modes and full-screen mode off
  // What a crash sends: modes and attributes off, csr, full-screen mode off.
  std::string crashReset_[3];
};

}  // namespace kv::pc
