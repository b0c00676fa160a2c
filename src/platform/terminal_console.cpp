/*
 * Shows the video memory on a terminal through ncurses and turns the terminal's bytes into keys.
 * The constructor saves the modes, catches signals and starts ncurses, in that order; Finish
 * undoes this once, from the destructor at the latest. WaitKey is the main loop: it takes signals,
 * hands out queued keys, draws when none are left, then sleeps until input or a signal comes.
 * ReadInput collects bytes in pending_, from which DecodeAll fills keys_, and Draw sends on the
 * cells that differ from shown_.
 */
#include "platform/terminal_console.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_signals.h"
#include "platform/video.h"

namespace kv::pc {

namespace {

// On failure rows and cols keep their values; a size of 0 counts as failure.
bool TerminalSize(int& rows, int& cols) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 ||
      ws.ws_col == 0)
    return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

int EnvNumber(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::atoi(v) : 0;
}

// Unlike Capability, this leaves any padding in the string.
std::string Cap(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return "";
  return s;
}

// Terminals that take bracketed paste although their entries do not say so.
bool PastesByName() {
  const char* term = std::getenv("TERM");
  if (term == nullptr) return false;
  std::string t = term;
  for (const char* p : {"xterm", "screen", "tmux", "rxvt"})
    if (t.rfind(p, 0) == 0) return true;
  return false;
}

// Goes straight to the descriptor, past the buffers of ncurses and stdio, so whatever must come
// first has to be flushed before.
void WriteAll(const std::string& bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    ssize_t w = write(STDOUT_FILENO, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Raw bytes in both directions: no flow control, no stripping of bit 7, no
// translation of CR; one byte is enough for a read.
void RawModes() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    termios t;
    if (tcgetattr(fd, &t) != 0) continue;
    // With ICRNL off, Enter arrives as CR and stays distinct from Ctrl-J, which is LF.
    t.c_iflag &= ~(IXON | IXOFF | ISTRIP | ICRNL | INLCR | IGNCR);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &t);
  }
}

}  // namespace

// The result is empty when the terminal will do. A size that neither the kernel nor LINES and
// COLUMNS give is let through.
std::string TerminalStartProblem(int needRows, int needCols) {
  std::string need = "kvedit needs a terminal of at least " +
                     std::to_string(needCols) + " x " +
                     std::to_string(needRows) + " (columns x rows)";
  if (!isatty(STDIN_FILENO)) return "standard input is not a terminal; " + need;
  if (!isatty(STDOUT_FILENO))
    return "standard output is not a terminal; " + need;
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0')
      return "the terminal type is not set (TERM); " + need;
    return "the terminal type \"" + std::string(term) + "\" is not known";
  }
  // Without cursor addressing (dumb, a hardcopy) the screen cannot be shown.
  bool placesCursor = !Cap("cup").empty();
  // Only a look at the entry: newterm loads its own later.
  del_curterm(cur_term);
  if (!placesCursor) {
    const char* term = std::getenv("TERM");
    return "the terminal type \"" + std::string(term ? term : "") +
           "\" cannot place the cursor; kvedit needs a full-screen terminal";
  }
  int r = 0, c = 0;
  if (!TerminalSize(r, c)) r = EnvNumber("LINES"), c = EnvNumber("COLUMNS");
  if (r > 0 && c > 0 && (r < needRows || c < needCols))
    return "the terminal is " + std::to_string(c) + " x " + std::to_string(r) +
           "; " + need;
  return "";
}

TerminalConsole::TerminalConsole(bool mono) {
  // Has to precede nl_langinfo, which would otherwise report the codeset of the "C" locale.
  std::setlocale(LC_CTYPE, "");
  charset_ = CharsetOfCodeset(nl_langinfo(CODESET));
  TerminalSize(rows_, columns_);
  if (int d = EnvNumber("ESCDELAY"); d > 0 && d <= 2000) escDelay_ = d;
  SaveTerminalModes();
  // Ours before ncurses starts, so that it leaves these signals to us.
  CatchSignals();
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    // A constructor that throws gets no destructor call, so the handlers are released here.
    ReleaseSignals();
    finished_ = true;
    throw std::runtime_error("the terminal cannot be used");
  }
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  // After the ncurses calls above, which change the modes too; def_prog_mode then records the
  // result as the modes ncurses returns to.
  RawModes();
  def_prog_mode();
  StartColours(mono || CurrentSettings().mono);
  SetVideoMode(depth_ == ColourDepth::kMono ? 7 : 3);
  table_ = TerminfoKeyTable(charset_ != Charset::kCp866);

  std::string pasteOn = Cap("BE"), pasteOff = Cap("BD");
  if (pasteOn.empty() && PastesByName())
    pasteOn = "\x1b[?2004h", pasteOff = "\x1b[?2004l";
  std::string underline;  // the PC's blinking underline cursor
  if (std::string ss = Cap("Ss"); !ss.empty()) {
    if (const char* s = tiparm(ss.c_str(), 3)) underline = s;
  }
  leave_ = pasteOff + (underline.empty() ? "" : Cap("Se")) + Cap("rmkx");
  // Longer than leave_: in Finish endwin resets the attributes, cursor and screen, but a crash
  // handler cannot call ncurses. Set before refresh below enters the alternate screen.
  SetCrashReset(leave_ + Cap("sgr0") + Cap("cnorm") + Cap("rmcup"));

  erase();
  refresh();  // enters the alternate screen
  WriteAll(pasteOn + underline);
}

TerminalConsole::~TerminalConsole() {
  if (!finished_) Finish(false);
}

void TerminalConsole::StartColours(bool mono) {
  depth_ = ColourDepth::kMono;
  if (mono || !has_colors() || start_color() != OK) return;
  // Pairs run from 1 to 1 + 7 * 16 + 15 = 128, so more than 128 must exist, pair 0 included.
  // DrawCell computes the same numbers.
  if (COLORS >= 16 && COLOR_PAIRS > 128) {
    depth_ = ColourDepth::kSixteen;
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 16; ++fg) init_pair(1 + bg * 16 + fg, fg, bg);
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    // Pair 0 cannot be set: it is black on black once ncurses assumes so.
    depth_ = ColourDepth::kEight;
    assume_default_colors(COLOR_BLACK, COLOR_BLACK);
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 8; ++fg)
        if (bg * 8 + fg > 0) init_pair(bg * 8 + fg, fg, bg);
  }
}

void TerminalConsole::CollectSignals() {
  bool resized = false;
  int request = pc::TakeSignals(resized);
  // The first request wins and stays set, so a later WaitKey throws it again.
  if (request != 0 && request_ == 0) request_ = request;
  if (resized) resized_ = true;
}

void TerminalConsole::Resize() {
  resized_ = false;
  int r = 0, c = 0;
  if (TerminalSize(r, c)) resizeterm(r, c);
  werase(stdscr);
  // The next wrefresh then clears the terminal and sends everything. repaint_ is needed as well:
  // stdscr is now blank while shown_ still matches the memory, so Draw would skip the unchanged
  // cells.
  clearok(curscr, TRUE);
  repaint_ = true;
}

void TerminalConsole::ReadInput() {
  char buf[4096];
  ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
  if (n > 0) {
    pending_.append(buf, static_cast<size_t>(n));
    // false: more bytes may follow, so a sequence cut short waits in pending_ until WaitKey's
    // delay runs out.
    DecodeAll(table_, pending_, false, state_, keys_);
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    gone_ = true;  // end of file or EIO: the terminal hung up
  }
}

void TerminalConsole::DiscardTypeAhead() {
  if (finished_) return;
  // Read what is already there without waiting.
  while (!gone_) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    int n = poll(&in, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ReadInput();
  }
  // pending_ is left alone, so a sequence cut in the middle can still be completed.
  DropTypedAhead(keys_);
}

RawKey TerminalConsole::WaitKey() {
  if (finished_) throw TerminateRequest{SIGHUP};
  for (;;) {
    CollectSignals();
    // A request to end goes before keys already queued.
    if (request_ != 0) throw TerminateRequest{request_};
    if (resized_) Resize();
    // Queued keys go out before Draw, so a burst of typing is not slowed by a redraw for each key.
    if (!keys_.empty()) {
      QueuedKey k = keys_.front();
      keys_.pop_front();
      if (!k.refused) return k.key;
      Beep();
      continue;
    }
    // Checked after the queue, so keys read before the hangup are still delivered.
    if (gone_) throw TerminateRequest{SIGHUP};
    Draw();
    // A signal that arrives after CollectSignals has left its byte in the pipe, so poll returns at
    // once and the loop takes it.
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalPipe(), POLLIN, 0}};
    // Blocks; only a cut sequence waits for the Esc delay.
    int n =
        poll(fds, SignalPipe() < 0 ? 1 : 2, pending_.empty() ? -1 : escDelay_);
    if (n < 0) {
      if (errno != EINTR) gone_ = true;
      continue;
    }
    if (n == 0) {
      // Nothing followed within the delay: true has the rest decoded as it stands, such as a lone
      // Esc.
      DecodeAll(table_, pending_, true, state_, keys_);
      continue;
    }
    // A hangup or error is read too: the failing read is what sets gone_.
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ReadInput();
  }
}

void TerminalConsole::Beep() {
  if (!finished_) beep();
}

void TerminalConsole::Present() {
  if (finished_) return;
  // A request to end is only noted here; the next WaitKey throws it.
  CollectSignals();
  if (resized_) Resize();
  Draw();
}

void TerminalConsole::Draw() {
  const std::vector<uint8_t>& memory = VideoMemory();
  if (shown_.size() != memory.size()) {
    shown_.assign(memory.size(), 0);
    repaint_ = true;
  }
  // A terminal smaller than the screen shows what fits.
  int rows = std::min(VideoRows(), LINES);
  int cols = std::min(80, COLS);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      // 80 cells of 2 bytes make a row of 160: row 2, column 5 is at 2 * 160 + 10 = 330, its
      // attribute at 331.
      size_t i = static_cast<size_t>(r) * 160 + static_cast<size_t>(c) * 2;
      if (repaint_ || memory[i] != shown_[i] || memory[i + 1] != shown_[i + 1])
        DrawCell(r, c, memory[i], memory[i + 1]);
    }
  }
  // This includes cells clipped by a small terminal; they appear after it grows because Resize
  // sets repaint_.
  shown_ = memory;
  repaint_ = false;
  int row = 0, col = 0;
  GetCursor(row, col);
  bool visible =
      CursorVisible() && row >= 1 && row <= rows && col >= 1 && col <= cols;
  // Placed after the cells, since drawing them moves the window's cursor.
  if (visible) wmove(stdscr, row - 1, col - 1);
  leaveok(stdscr, visible ? FALSE : TRUE);
  if (static_cast<int>(visible) != cursorShown_) {
    curs_set(visible ? 1 : 0);
    cursorShown_ = visible;
  }
  wrefresh(stdscr);
}

void TerminalConsole::DrawCell(int row, int col, uint8_t ch, uint8_t attr) {
  CellLook look = LookOf(attr, depth_);
  attr_t a = A_NORMAL;
  if (look.bold) a |= A_BOLD;
  if (look.dim) a |= A_DIM;
  if (look.reverse) a |= A_REVERSE;
  short pair = 0;
  if (depth_ == ColourDepth::kSixteen)
    pair = static_cast<short>(1 + look.bg * 16 + look.fg);
  else if (depth_ == ColourDepth::kEight)
    pair = static_cast<short>(look.bg * 8 + look.fg);
  wchar_t text[2] = {static_cast<wchar_t>(ShownGlyph(ch, charset_)), 0};
  cchar_t cell;
  // setcchar takes a null-terminated wide string, hence the second element of text. In monochrome
  // the pair stays 0.
  setcchar(&cell, text, a, pair, nullptr);
  mvwadd_wch(stdscr, row, col, &cell);
}

void TerminalConsole::Finish(bool printScreen) {
  if (finished_) return;
  finished_ = true;
  // Brings the last state to the screen, unless the terminal has hung up.
  if (!gone_) Draw();
  WriteAll(leave_);
  endwin();
  // Emptied only after endwin, so that a crash up to here still resets the terminal.
  SetCrashReset("");
  // After endwin, which sets modes of its own; the handlers go last.
  RestoreTerminalModes();
  ReleaseSignals();
  if (printScreen) {
    std::string text;
    for (const std::string& line : ScreenText())
      text += ShownText(line, charset_) + "\n";
    // The alternate screen has been left and the modes are back, so the text lands on the shell's
    // screen.
    WriteAll(text);
  }
}

}  // namespace kv::pc
