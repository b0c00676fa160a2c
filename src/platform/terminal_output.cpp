/*
 * Turns an image of screen memory, rows of 80 character and attribute byte pairs, into the bytes
 * that bring a terminal up to date. Frame compares the image with shown_, the copy of what was
 * sent before, and sends the cells that differ. Scrolled shifts that copy and queues the matching
 * scroll bytes in pending_, which go out ahead of the cells. MoveTo and SetLook leave out what the
 * terminal already has by tracking the cursor in curRow_ and curCol_, where -1 means unknown, and
 * the attributes in sgr_. The returned bytes must reach the terminal in order, or this record
 * stops matching the screen.
 */
#include "platform/terminal_output.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <utility>

namespace kv::pc {

namespace {

std::string Str(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return "";
  return WithoutPadding(s);
}

std::string Param(const std::string& cap, int a) {
  // An absent capability stays an empty string, which callers test as not available.
  if (cap.empty()) return "";
  const char* s = tiparm(cap.c_str(), a);
  return s ? WithoutPadding(s) : "";
}

std::string Param(const std::string& cap, int a, int b) {
  if (cap.empty()) return "";
  const char* s = tiparm(cap.c_str(), a, b);
  return s ? WithoutPadding(s) : "";
}

bool SameLook(const CellLook& a, const CellLook& b, ColourDepth depth) {
  if (a.bold != b.bold || a.dim != b.dim || a.reverse != b.reverse)
    return false;
  return depth == ColourDepth::kMono || (a.fg == b.fg && a.bg == b.bg);
}

}  // namespace

std::string WithoutPadding(const std::string& cap) {
  std::string out;
  for (size_t i = 0; i < cap.size(); ++i) {
    // A delay such as $<50> is cut whole: i lands on the '>' and the loop steps past it. A $< that
    // is never closed is kept as text.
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
  c.cup = Str("cup");
  c.cuf = Str("cuf");
  c.cr = Str("cr");
  c.cud1 = Str("cud1");
  c.setaf = Str("setaf");
  c.setab = Str("setab");
  c.sgr0 = Str("sgr0");
  c.bold = Str("bold");
  c.dim = Str("dim");
  c.rev = Str("rev");
  c.el = Str("el");
  c.csr = Str("csr");
  c.ind = Str("ind");
  c.ri = Str("ri");
  c.indn = Str("indn");
  c.rin = Str("rin");
  c.civis = Str("civis");
  c.cnorm = Str("cnorm");
  c.clear = Str("clear");
  // Only the repeat's own part, when it begins with the character: the
  // renderer has sent that already.
  if (std::string rep = Str("rep"); rep.rfind("%p1%c", 0) == 0)
    c.rep = rep.substr(5);

  c.bce = tigetflag(const_cast<char*>("bce")) > 0;
  c.am = tigetflag(const_cast<char*>("am")) > 0;
  c.xenl = tigetflag(const_cast<char*>("xenl")) > 0;
  // tigetnum answers with a negative number when the value is absent, which counts as 0 here.
  c.colours = std::max(0, tigetnum(const_cast<char*>("colors")));
  c.pairs = std::max(0, tigetnum(const_cast<char*>("pairs")));
  return c;
}

ColourDepth DepthOf(const TermCaps& caps, bool mono) {
  if (mono || caps.setaf.empty() || caps.setab.empty())
    return ColourDepth::kMono;
  // Sixteen colours with 128 pairs fail this test and fall through to kEight; with 256 pairs they
  // pass.
  if (caps.colours >= 16 && caps.pairs > 128) return ColourDepth::kSixteen;
  if (caps.colours >= 8 && caps.pairs >= 64) return ColourDepth::kEight;
  return ColourDepth::kMono;
}

TerminalOutput::TerminalOutput(TermCaps caps, ColourDepth depth,
                               Charset charset)
    : caps_(std::move(caps)), depth_(depth) {
  for (int b = 0; b < 256; ++b) {
    glyphs_[b] = ShownText(std::string(1, static_cast<char>(b)), charset);
    looks_[b] = LookOf(static_cast<uint8_t>(b), depth_);
  }
  // In mono SetLook returns before it reads these tables, so they can stay empty.
  if (depth_ != ColourDepth::kMono)
    for (int n = 0; n < 16; ++n) {
      setaf_[n] = Param(caps_.setaf, n);
      setab_[n] = Param(caps_.setab, n);
    }
}

void TerminalOutput::SetTerminalSize(int rows, int cols) {
  termRows_ = rows;
  termCols_ = cols;
  repaint_ = true;
  notice_ = false;
}

std::string TerminalOutput::Cup(int r, int c) const {
  return Param(caps_.cup, r, c);
}

// Rows are 1-based and inclusive, and a positive count moves the text up. With top 1, bottom 25
// and count 2, rows 2 to 24 of shown_ move to 0 to 22, and rows 23 and 24 are marked dirty. On an
// early return shown_ stays as it was, so the next Frame sends the moved text as ordinary changed
// cells.
void TerminalOutput::Scrolled(int top, int bottom, int count) {
  int height = bottom - top + 1;
  bool up = count > 0;
  int n = up ? count : -count;
  if (repaint_ || n == 0 || n >= height || top < 1 || caps_.csr.empty() ||
      bottom > termRows_ || static_cast<size_t>(bottom) > dirty_.size())
    return;
  const std::string& one = up ? caps_.ind : caps_.ri;
  const std::string& many = up ? caps_.indn : caps_.rin;
  if (one.empty() && many.empty()) return;
  std::string& out = pending_;
  // A scrolled-in line takes the current background, past column 80 too;
  // the first 80 are sent again anyway.
  if (termCols_ > 80 && (!sgrKnown_ || sgr_.fg != -1 || sgr_.bg != -1 ||
                         sgr_.bold || sgr_.dim || sgr_.rev)) {
    out += caps_.sgr0;
    sgr_ = Sgr{};
    sgrKnown_ = true;
  }
  out += Param(caps_.csr, top - 1, bottom - 1);
  // ind scrolls from the bottom line of the region and ri from the top one, so the cursor goes
  // there once csr is set.
  out += Cup(up ? bottom - 1 : top - 1, 0);
  if (n > 1 && !many.empty()) {
    out += Param(many, n);
  } else {
    for (int i = 0; i < n; ++i) out += one.empty() ? Param(many, 1) : one;
  }
  out += Param(caps_.csr, 0, termRows_ - 1);
  curRow_ = curCol_ = -1;  // csr homes the cursor on some terminals
  auto rowAt = [&](int r) { return shown_.begin() + r * 160; };
  int t = top - 1, b = bottom - 1;
  if (up) {
    // Ascending order, so each row is read before it is overwritten; scrolling down runs the other
    // way for the same reason.
    for (int r = t; r + n <= b; ++r) {
      std::copy(rowAt(r + n), rowAt(r + n) + 160, rowAt(r));
      dirty_[r] = dirty_[r + n];
    }
    for (int r = b - n + 1; r <= b; ++r) dirty_[r] = outside_[r] = true;
  } else {
    for (int r = b; r - n >= t; --r) {
      std::copy(rowAt(r - n), rowAt(r - n) + 160, rowAt(r));
      dirty_[r] = dirty_[r - n];
    }
    for (int r = t; r < t + n; ++r) dirty_[r] = outside_[r] = true;
  }
}

void TerminalOutput::SetLook(std::string& out, const CellLook& look) {
  bool mono = depth_ == ColourDepth::kMono;
  // Only a reset turns an attribute off.
  if (!sgrKnown_ || (sgr_.bold && !look.bold) || (sgr_.dim && !look.dim) ||
      (sgr_.rev && !look.reverse)) {
    out += caps_.sgr0;
    // The reset drops the colours as well, so clearing the record makes the tests below send them
    // again.
    sgr_ = Sgr{};
    sgrKnown_ = true;
  }
  if (look.bold && !sgr_.bold) out += caps_.bold, sgr_.bold = true;
  if (look.dim && !sgr_.dim) out += caps_.dim, sgr_.dim = true;
  if (look.reverse && !sgr_.rev) out += caps_.rev, sgr_.rev = true;
  if (mono) return;
  if (look.fg != sgr_.fg) out += setaf_[look.fg & 15], sgr_.fg = look.fg;
  if (look.bg != sgr_.bg) out += setab_[look.bg & 15], sgr_.bg = look.bg;
}

// Picks a cheap way to reach a cell: nothing at all, rewriting the gap, a carriage return and line
// down, a forward move, or a full address. A null row rules out rewriting, as for the final cursor
// placement in Frame.
void TerminalOutput::MoveTo(std::string& out, int r, int c,
                            const uint8_t* row) {
  if (curRow_ == r && curCol_ == c) return;
  std::string cup = Cup(r, c);
  // A short gap of cells in the current look is cheaper to write again.
  if (curRow_ == r && curCol_ >= 0 && curCol_ < c && row != nullptr) {
    std::string gap;
    bool ok = true;
    for (int k = curCol_; k < c && ok; ++k) {
      const CellLook& look = looks_[row[k * 2 + 1]];
      CellLook cur;
      cur.fg = sgr_.fg, cur.bg = sgr_.bg, cur.bold = sgr_.bold,
      cur.dim = sgr_.dim, cur.reverse = sgr_.rev;
      ok = sgrKnown_ && SameLook(look, cur, depth_);
      gap += glyphs_[row[k * 2]];
      // An address for row 5, column 20 takes 7 bytes in the ANSI form, so a gap of at most 6
      // bytes is rewritten there.
      ok = ok && gap.size() < cup.size();
    }
    if (ok) {
      out += gap;
      curCol_ = c;
      return;
    }
  }
  // The start of the next row is a carriage return and a line down.
  if (curRow_ >= 0 && r == curRow_ + 1 && c == 0 && !caps_.cr.empty() &&
      !caps_.cud1.empty() && caps_.cr.size() + caps_.cud1.size() < cup.size()) {
    out += caps_.cr + caps_.cud1;
    curRow_ = r;
    curCol_ = c;
    return;
  }
  // Forward on the same row by a count is shorter than an address.
  if (curRow_ == r && curCol_ >= 0 && curCol_ < c) {
    std::string right = Param(caps_.cuf, c - curCol_);
    if (!right.empty() && right.size() < cup.size()) cup = right;
  }
  out += cup;
  curRow_ = r;
  curCol_ = c;
}

// Expects 160 bytes a row in memory and a 1-based cursor row and col.
std::string TerminalOutput::Frame(const std::vector<uint8_t>& memory, int rows,
                                  int row, int col, bool visible) {
  if (termRows_ < rows || termCols_ < 80) return TooSmall(rows);
  std::string out;
  out.reserve(4096);
  if (shown_.size() != memory.size()) {
    shown_.assign(memory.size(), 0);
    repaint_ = true;
  }
  dirty_.resize(memory.size() / 160, true);
  if (repaint_) {
    // Scrolls queued for the old contents mean nothing once the screen is cleared.
    pending_.clear();
    out += caps_.sgr0;
    sgr_ = Sgr{};
    sgrKnown_ = true;
    out += caps_.clear;
    curRow_ = curCol_ = -1;
    std::fill(dirty_.begin(), dirty_.end(), true);
    outside_.assign(termRows_, true);
    repaint_ = false;
  }
  // These go ahead of the cells, because shown_ already has the rows in their scrolled places.
  out += pending_;
  pending_.clear();
  // Within the terminal (one smaller than the screen has the notice).
  int showRows = std::min(rows, termRows_);
  int showCols = std::min(80, termCols_);
  // Erasing to the end of the line can stand in for blanks only if it fills with the current
  // background (bce) and there is nothing past column 80 to wipe.
  bool elFits = !caps_.el.empty() && caps_.bce && termCols_ <= 80;
  for (int r = 0; r < showRows; ++r) {
    const uint8_t* now = memory.data() + r * 160;
    uint8_t* was = shown_.data() + r * 160;
    bool dirty = dirty_[r];
    int cols = showCols;
    // Writing the bottom-right cell would scroll such a terminal.
    if (r == termRows_ - 1 && cols == termCols_ && caps_.am && !caps_.xenl)
      --cols;
    // The blank tail of one background, from blankFrom on.
    int blankFrom = cols;
    if (elFits) {
      const CellLook& last = looks_[now[(cols - 1) * 2 + 1]];
      while (blankFrom > 0) {
        int k = blankFrom - 1;
        const CellLook& look = looks_[now[k * 2 + 1]];
        if (glyphs_[now[k * 2]] != " " || look.reverse ||
            (depth_ != ColourDepth::kMono && look.bg != last.bg))
          break;
        --blankFrom;
      }
    }
    for (int c = 0; c < cols; ++c) {
      int i = c * 2;
      if (!dirty && now[i] == was[i] && now[i + 1] == was[i + 1]) continue;
      // With 80 columns, blankFrom at 10 and a 3-byte el, the 70 cells from column 10 on cost 3
      // bytes instead of 70.
      if (c >= blankFrom && static_cast<int>(caps_.el.size()) < cols - c) {
        MoveTo(out, r, c, now);
        SetLook(out, looks_[now[i + 1]]);
        // el leaves the cursor where it is, so curCol_ stays at c.
        out += caps_.el;
        std::copy(now + i, now + cols * 2, was + i);
        break;
      }
      MoveTo(out, r, c, now);
      SetLook(out, looks_[now[i + 1]]);
      out += glyphs_[now[i]];
      was[i] = now[i];
      was[i + 1] = now[i + 1];
      // A run of the same cell as a repeat of the one just sent.
      int run = 0;
      while (c + 1 + run < cols && now[i + 2 + run * 2] == now[i] &&
             now[i + 3 + run * 2] == now[i + 1])
        ++run;
      // A run that starts before the blank tail stops at it, leaving the tail to el.
      if (c + 1 < blankFrom) run = std::min(run, blankFrom - c - 1);
      if (!caps_.rep.empty() && run > 0) {
        // The count includes the cell already sent, and the 0 fills the place of the character cut
        // from the start of rep.
        std::string rep = Param(caps_.rep, 0, run + 1);
        size_t bytes = glyphs_[now[i]].size() * static_cast<size_t>(run);
        // For 4 more cells of a three-byte glyph the repeat must take under 12 bytes; otherwise
        // the loop goes on cell by cell.
        if (rep.size() < bytes) {
          out += rep;
          std::copy(now + i, now + i + 2 + run * 2, was + i);
          c += run;
        }
      }
      curCol_ = c + 1;
      if (curCol_ >= termCols_) curRow_ = curCol_ = -1;  // pending wrap
    }
    dirty_[r] = false;
  }
  FillOutside(out, rows);
  // A cursor outside the shown area is hidden, not moved to an edge.
  bool show =
      visible && row >= 1 && row <= showRows && col >= 1 && col <= showCols;
  if (show) MoveTo(out, row - 1, col - 1, nullptr);
  if (static_cast<int>(show) != cursorShown_) {
    out += show ? caps_.cnorm : caps_.civis;
    cursorShown_ = show;
  }
  return out;
}

std::string TerminalOutput::Leave() {
  std::string out = pending_;
  pending_.clear();
  out += caps_.sgr0;
  // With the attributes marked unknown, a later SetLook begins with a reset.
  sgrKnown_ = false;
  if (termRows_ > 0) out += Cup(termRows_ - 1, 0);
  curRow_ = curCol_ = -1;
  return out;
}

}  // namespace kv::pc
