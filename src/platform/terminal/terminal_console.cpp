#include "platform/terminal/terminal_console.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "platform/console/video.h"
#include "platform/process/errors.h"
#include "platform/process/settings.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_notice.h"
#include "platform/terminal/terminal_output.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/terminal_write.h"
#include "platform/terminal/terminfo.h"
#include "platform/text/encoding.h"

namespace kv::pc {

namespace {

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

// Terminals that take bracketed paste although their entries do not say so.
bool PastesByName() {
  const char* term = std::getenv("TERM");
  if (term == nullptr) return false;
  std::string t = term;
  for (const char* p : {"xterm", "screen", "tmux", "rxvt"})
    if (t.rfind(p, 0) == 0) return true;
  return false;
}

void WriteAll(const std::string& bytes) { TerminalWrite(STDOUT_FILENO, bytes); }

// Mouse reporting in every form (X10, normal, button and any motion; the
// UTF-8, SGR and urxvt encodings) and focus reports off: a program that
// ended without turning them off would have the terminal send reports as
// input. Sent to a terminal whose sequences are ECMA-48's only.
std::string ReportsOff() {
  if (Capability("cup").rfind("\x1b[", 0) != 0) return "";
  std::string off;
  for (const char* mode :
       {"9", "1000", "1002", "1003", "1004", "1005", "1006", "1015"})
    off += std::string("\x1b[?") + mode + "l";
  return off;
}

// Raw bytes in both directions: no echo, no signals from keys, no flow
// control, no stripping of bit 7, no translation of CR, no CR added to LF
// (the renderer sends CR itself where it needs one); one byte is enough for
// a read.
void RawModes() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    termios t;
    if (tcgetattr(fd, &t) != 0) continue;
    t.c_iflag &= ~(IXON | IXOFF | ISTRIP | ICRNL | INLCR | IGNCR | BRKINT |
                   PARMRK | INPCK);
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_oflag &= ~OPOST;
    t.c_cflag &= ~(CSIZE | PARENB);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &t);
  }
}

// Standard output sends LF without adding CR.
bool RawLineFeed() {
  termios t;
  return tcgetattr(STDOUT_FILENO, &t) == 0 && (t.c_oflag & OPOST) == 0;
}

}  // namespace

std::string TerminalStartProblem(int needRows, int needCols) {
  std::string need = "kvedit needs a terminal of at least " +
                     std::to_string(needCols) + " x " +
                     std::to_string(needRows) + " (columns x rows)";
  if (!isatty(STDIN_FILENO)) return "standard input is not a terminal; " + need;
  if (!isatty(STDOUT_FILENO))
    return "standard output is not a terminal; " + need;
  if (!LoadTerminfo()) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0')
      return "the terminal type is not set (TERM); " + need;
    return "the terminal type \"" + std::string(term) + "\" is not known";
  }
  // Without cursor addressing (dumb, a hardcopy) the screen cannot be shown.
  bool placesCursor = !Capability("cup").empty();
  UnloadTerminfo();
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
  std::setlocale(LC_CTYPE, "");
  charset_ = CharsetOfCodeset(nl_langinfo(CODESET));
  TerminalSize(rows_, columns_);
  if (int d = EnvNumber("ESCDELAY"); d > 0 && d <= 2000) escDelay_ = d;
  SaveTerminalModes();
  CatchSignals();
  CatchNoticeTimer();
  IgnoreFileSizeLimit();
  if (!LoadTerminfo()) {
    ReleaseNoticeTimer();
    ReleaseSignals();
    finished_ = true;
    throw std::runtime_error("the terminal cannot be used");
  }
  RawModes();
  TermCaps caps = CapsOfTerminfo();
  caps.rawLf = RawLineFeed();
  depth_ = DepthOf(caps, mono || CurrentSettings().mono);
  SetVideoMode(depth_ == ColourDepth::kMono ? 7 : 3);
  table_ = TerminfoKeyTable(charset_ != Charset::kCp866);
  bell_ = Capability("bel");
  if (bell_.empty()) bell_ = "\a";

  std::string pasteOn = Capability("BE"), pasteOff = Capability("BD");
  if (pasteOn.empty() && PastesByName())
    pasteOn = "\x1b[?2004h", pasteOff = "\x1b[?2004l";
  std::string underline;  // the PC's blinking underline cursor
  if (std::string ss = Capability("Ss"); !ss.empty()) {
    underline = Param(ss, 3);
  }
  leave_ = pasteOff + (underline.empty() ? "" : Capability("Se")) +
           Capability("rmkx");
  std::string rmcup = Capability("cnorm") + Capability("rmcup");
  crashReset_[0] = leave_ + Capability("sgr0");
  crashReset_[1] = Capability("csr");
  crashReset_[2] = rmcup;
  leave_ += rmcup;
  // Again after a stop: whatever ran meanwhile may have turned them on.
  enter_ = Capability("smcup") + Capability("smkx") + pasteOn + underline +
           ReportsOff();

  output_ = std::make_unique<TerminalOutput>(caps, depth_, charset_);
  output_->SetLeastSize(kLeastRows, kLeastColumns);
  TerminalSize(rows_, columns_);
  output_->SetTerminalSize(rows_, columns_);
  ArmCrashReset(rows_);
  WriteAll(enter_);
}

TerminalConsole::~TerminalConsole() {
  if (!finished_) Finish(false);
}

void TerminalConsole::CollectSignals() {
  SignalsTaken taken;
  int request = pc::TakeSignals(taken);
  if (taken.stop && request == 0 && request_ == 0) {
    // Stopped at a key wait or a notice, never halfway through a frame.
    LeaveScreen();
    StopAsAsked();
    request = pc::TakeSignals(taken);
    taken.continued = true;  // also where no stop was allowed (orphaned)
  }
  if (request != 0 && request_ == 0) request_ = request;
  if (taken.continued && request_ == 0) EnterScreen();
  if (taken.resized) resized_ = true;
}

void TerminalConsole::EnterScreen() {
  RawModes();
  WriteAll(enter_);
  int r = rows_, c = columns_;
  TerminalSize(r, c);
  ArmCrashReset(r);
  // Whatever the terminal showed meanwhile, the next frame sends every cell.
  resized_ = true;
}

void TerminalConsole::LeaveScreen() {
  Settle();  // a held-back notice never goes out after the screen is left
  WriteAll(output_->Leave() + leave_);
  SetCrashReset("");
  RestoreTerminalModes();
}

void TerminalConsole::Resize() {
  Settle();
  resized_ = false;
  int r = 0, c = 0;
  if (!TerminalSize(r, c)) {
    output_->Invalidate();
    return;
  }
  output_->SetTerminalSize(r, c);
  ArmCrashReset(r);
  if (r == rows_ && c == columns_) return;
  rows_ = r, columns_ = c;
  // Reported once, after the keys that came before it; the screen's owner
  // reads the new size when it takes the report.
  for (const QueuedKey& k : keys_)
    if (k.key.resize) return;
  QueuedKey report;
  report.key.resize = true;
  keys_.push_back(report);
}

// A crash may come while the editor's scroll region is set: the reset
// gives the whole screen of rows back.
void TerminalConsole::ArmCrashReset(int rows) {
  std::string region;
  if (!crashReset_[1].empty() && rows > 0)
    region = Param(crashReset_[1], 0, rows - 1);
  SetCrashReset(crashReset_[0] + region + crashReset_[2]);
}

void TerminalConsole::ReadInput() {
  char buf[4096];
  ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
  if (n > 0) {
    pending_.append(buf, static_cast<size_t>(n));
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
  // A paste too: its line ends would answer as Enter. A resize is no key
  // and stays.
  std::erase_if(keys_, [](const QueuedKey& k) { return !k.key.resize; });
}

RawKey TerminalConsole::WaitKey() {
  if (finished_) throw TerminateRequest{SIGHUP};
  for (;;) {
    CollectSignals();
    if (request_ != 0) throw TerminateRequest{request_};
    if (resized_) Resize();
    if (!keys_.empty()) {
      QueuedKey k = keys_.front();
      keys_.pop_front();
      if (!k.refused) return k.key;
      Beep();
      continue;
    }
    if (gone_) throw TerminateRequest{SIGHUP};
    Draw();
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalPipe(), POLLIN, 0}};
    // Blocks; only a cut sequence (the Esc delay), an open terminal string
    // or an open paste waits for a time.
    int n = poll(fds, SignalPipe() < 0 ? 1 : 2,
                 WaitForMore(state_, !pending_.empty(), escDelay_));
    if (n < 0) {
      if (errno != EINTR) gone_ = true;
      continue;
    }
    if (n == 0) {
      DecodeAll(table_, pending_, true, state_, keys_);
      continue;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ReadInput();
  }
}

void TerminalConsole::Beep() {
  if (finished_) return;
  Settle();
  WriteAll(bell_);
}

void TerminalConsole::Present() {
  if (finished_) return;
  CollectSignals();
  if (resized_) Resize();
  Draw();
}

// A progress notice waits 100 ms: quick work then never sends it.
void TerminalConsole::PresentSoon() {
  if (finished_) return;
  CollectSignals();
  if (resized_) Resize();
  Settle();
  int row = 0, col = 0;
  GetCursor(row, col);
  held_ = std::make_unique<TerminalOutput>(*output_);
  WriteNoticeLater(held_->Frame(VideoMemory(), SideCharacters(), VideoRows(),
                                row, col, CursorVisible()),
                   100);
}

// A held-back frame either went out (the terminal shows what held_ knows)
// or never will.
void TerminalConsole::Settle() {
  if (!held_) return;
  if (SettleNotice()) output_ = std::move(held_);
  held_.reset();
}

std::string TerminalConsole::NameText(const std::string& bytes) {
  if (charset_ != Charset::kUtf8 || !IsUtf8(bytes)) return bytes;
  std::string text;
  DecodeInto(Encoding::kUtf8, bytes, text);
  return text;
}

void TerminalConsole::Repaint() {
  if (!finished_) output_->Invalidate();
}

void TerminalConsole::Scrolled(int top, int bottom, int count) {
  if (finished_) return;
  Settle();
  output_->Scrolled(top, bottom, count);
}

void TerminalConsole::Draw() {
  Settle();
  int row = 0, col = 0;
  GetCursor(row, col);
  // One write for the whole frame.
  WriteAll(output_->Frame(VideoMemory(), SideCharacters(), VideoRows(), row,
                          col, CursorVisible()));
}

void TerminalConsole::Finish(bool printScreen) {
  if (finished_) return;
  finished_ = true;
  Settle();
  if (!gone_) Draw();
  ReleaseNoticeTimer();
  LeaveScreen();
  ReleaseSignals();
  if (printScreen) {
    std::string text;
    for (const std::u32string& line : ScreenText())
      text += ShownCharacters(line, charset_) + "\n";
    WriteAll(text);
  }
}

}  // namespace kv::pc
