#include "platform/terminal/terminal_output.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/console/video.h"
#include "platform/text/cp866.h"

namespace kv::pc {

namespace {

// The side characters of the four cells from c on are alike (a row without
// a table has none).
bool SameSides(const char32_t* now, const char32_t* was, int c) {
  if (now && was) return std::memcmp(now + c, was + c, 4 * sizeof *now) == 0;
  const char32_t* one = now ? now : was;
  return !one || (one[c] | one[c + 1] | one[c + 2] | one[c + 3]) == 0;
}

}  // namespace

ColourDepth DepthOf(const TermCaps& caps, bool mono) {
  if (mono || caps.setaf.empty() || caps.setab.empty())
    return ColourDepth::kMono;
  if (caps.colours >= 16 && caps.pairs > 128) return ColourDepth::kSixteen;
  if (caps.colours >= 8 && caps.pairs >= 64) return ColourDepth::kEight;
  return ColourDepth::kMono;
}

TerminalOutput::TerminalOutput(TermCaps caps, ColourDepth depth,
                               Charset charset)
    : caps_(std::move(caps)),
      depth_(depth),
      sideShown_(charset == Charset::kUtf8) {
  for (int b = 0; b < 256; ++b) {
    glyphs_[b] = ShownText(std::string(1, static_cast<char>(b)), charset);
    looks_[b] = LookOf(static_cast<uint8_t>(b), depth_);
  }
  if (depth_ != ColourDepth::kMono)
    for (int n = 0; n < 16; ++n) {
      setaf_[n] = Param(caps_.setaf, n);
      setab_[n] = Param(caps_.setab, n);
    }
  // The common forms are written without terminfo's expansion, which
  // would cost more than the rest of a move.
  ansiCup_ = caps_.cup == "\x1b[%i%p1%d;%p2%dH";
  ansiCuf_ = caps_.cuf == "\x1b[%p1%dC";
  ansiHpa_ = caps_.hpa == "\x1b[%i%p1%dG";
  ansiRep_ = caps_.rep == "\x1b[%p2%{1}%-%db";
  // Without xenl a write into the last column of the region's bottom row
  // would scroll it.
  keepRegion_ = !(caps_.am && !caps_.xenl);
}

void TerminalOutput::SetTerminalSize(int rows, int cols) {
  termRows_ = rows;
  termCols_ = cols;
  repaint_ = true;
  notice_ = false;
}

std::string TerminalOutput::Csi(int n, char final) {
  return "\x1b[" + std::to_string(n) + final;
}

std::string TerminalOutput::Cuf(int n) const {
  return ansiCuf_ ? Csi(n, 'C') : Param(caps_.cuf, n);
}

std::string TerminalOutput::Cup(int r, int c) const {
  if (!ansiCup_) return Param(caps_.cup, r, c);
  // Row and column 1 are the defaults.
  if (r == 0 && c == 0) return "\x1b[H";
  std::string s = "\x1b[" + std::to_string(r + 1);
  if (c > 0) s += ';' + std::to_string(c + 1);
  return s + 'H';
}

// The region back to the whole screen, when it is not.
void TerminalOutput::FullRegion(std::string& out) {
  if ((regionBottom_ < 0 && !regionUnknown_) || termRows_ <= 0) return;
  out += Param(caps_.csr, 0, termRows_ - 1);
  regionTop_ = 0, regionBottom_ = -1;
  regionUnknown_ = false;
  curRow_ = curCol_ = -1;  // csr homes the cursor on some terminals
}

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
  // A scrolled-in line takes the current background, past the screen's
  // columns too; its own are sent again anyway.
  if (termCols_ > cols_ && (!sgrKnown_ || sgr_.fg != -1 || sgr_.bg != -1 ||
                            sgr_.bold || sgr_.dim || sgr_.rev)) {
    out += caps_.sgr0;
    sgr_ = Sgr{};
    sgrKnown_ = true;
  }
  int t = top - 1, b = bottom - 1;
  if (regionTop_ != t || regionBottom_ != b) {
    out += Param(caps_.csr, t, b);
    regionTop_ = t, regionBottom_ = b;
    curRow_ = curCol_ = -1;
  }
  // Any column of the region's edge row will do.
  int edge = up ? b : t;
  if (curRow_ != edge) MoveTo(out, edge, 0, nullptr);
  bool lf = false;
  if (n > 1 && !many.empty()) {
    out += Param(many, n);
  } else {
    for (int i = 0; i < n; ++i) out += one.empty() ? Param(many, 1) : one;
    lf = !one.empty() && one.find('\n') != std::string::npos;
  }
  // A tty that adds CR to LF takes the cursor to column 1.
  if (lf && !caps_.rawLf) curCol_ = 0;
  if (!keepRegion_) FullRegion(out);
  const size_t stride = static_cast<size_t>(cols_) * 2;
  auto copyRow = [&](int from, int to) {
    auto at = shown_.begin() + from * stride;
    std::copy(at, at + stride, shown_.begin() + to * stride);
    if (!shownSide_.empty()) {
      auto side = shownSide_.begin() + from * cols_;
      std::copy(side, side + cols_, shownSide_.begin() + to * cols_);
    }
    dirty_[to] = dirty_[from];
  };
  if (up) {
    for (int r = t; r + n <= b; ++r) copyRow(r + n, r);
    for (int r = b - n + 1; r <= b; ++r) dirty_[r] = outside_[r] = true;
  } else {
    for (int r = b; r - n >= t; --r) copyRow(r - n, r);
    for (int r = t; r < t + n; ++r) dirty_[r] = outside_[r] = true;
  }
}

void TerminalOutput::SetLook(std::string& out, const CellLook& look) {
  bool mono = depth_ == ColourDepth::kMono;
  if (sgrKnown_ && sgr_.bold == look.bold && sgr_.dim == look.dim &&
      sgr_.rev == look.reverse &&
      (mono || (sgr_.fg == look.fg && sgr_.bg == look.bg)))
    return;
  // Only a reset turns an attribute off.
  if (!sgrKnown_ || (sgr_.bold && !look.bold) || (sgr_.dim && !look.dim) ||
      (sgr_.rev && !look.reverse)) {
    out += caps_.sgr0;
    sgr_ = Sgr{};
    sgrKnown_ = true;
  }
  // Changes one after the other go as one SGR: ESC[93;44m.
  size_t from = out.size();
  auto add = [&](const std::string& sgr) {
    bool plain = sgr.size() > 3 && sgr.compare(0, 2, "\x1b[") == 0 &&
                 sgr.back() == 'm' &&
                 sgr.find_first_not_of("0123456789;", 2) == sgr.size() - 1;
    if (plain && out.size() > from) {
      out.back() = ';';
      out.append(sgr, 2);
    } else {
      out += sgr;
      if (!plain) from = out.size();
    }
  };
  if (look.bold && !sgr_.bold) add(caps_.bold), sgr_.bold = true;
  if (look.dim && !sgr_.dim) add(caps_.dim), sgr_.dim = true;
  if (look.reverse && !sgr_.rev) add(caps_.rev), sgr_.rev = true;
  if (mono) return;
  if (look.fg != sgr_.fg) add(setaf_[look.fg & 15]), sgr_.fg = look.fg;
  if (look.bg != sgr_.bg) add(setab_[look.bg & 15]), sgr_.bg = look.bg;
}

// The cell (with its side character, or 0) would look the same written in
// the attributes sgr: a blank shows only its background.
bool TerminalOutput::FitsLook(const uint8_t* cell, char32_t side,
                              const Sgr& sgr) const {
  const CellLook& look = looks_[cell[1]];
  bool mono = depth_ == ColourDepth::kMono;
  if (look.reverse != sgr.rev || (!mono && look.bg != sgr.bg)) return false;
  if (side == 0 && glyphs_[cell[0]] == " " && !look.reverse) return true;
  if (look.bold != sgr.bold || look.dim != sgr.dim) return false;
  return mono || look.fg == sgr.fg;
}

// The shortest way from column from (-1: not known) to column c on the
// cursor's row r. Its cells, row, may be written again (null: none may) in
// the current attributes or, setting lookFirst, in those of the cell at c,
// which are set next anyway.
std::string TerminalOutput::Across(int from, int c, int r, const uint8_t* row,
                                   bool& lookFirst) const {
  lookFirst = false;
  if (from == c) return "";
  if (c == 0 && !caps_.cr.empty()) return caps_.cr;
  std::string best;
  bool found = false;
  auto offer = [&](std::string s, bool next) {
    if (!s.empty() && (!found || s.size() < best.size()))
      best = std::move(s), found = true, lookFirst = next;
  };
  Sgr next;
  if (row != nullptr) {
    const CellLook& look = looks_[row[c * 2 + 1]];
    next = Sgr{look.fg, look.bg, look.bold, look.dim, look.reverse};
  }
  // Cells k0..c-1 written again, when short and all of one look.
  auto rewrite = [&](int k0, const std::string& lead) {
    if (row == nullptr || k0 < 0 || k0 >= c || c - k0 > 8) return;
    bool now = sgrKnown_, then = true;
    std::string gap = lead;
    for (int k = k0; k < c && (now || then); ++k) {
      const char32_t side = SideNow(r, k);
      now = now && FitsLook(row + k * 2, side, sgr_);
      then = then && FitsLook(row + k * 2, side, next);
      AddGlyph(gap, row[k * 2], side);
    }
    if (now || then) offer(std::move(gap), !now);
  };
  if (from >= 0 && from < c) rewrite(from, "");
  if (from >= 0 && from < c) offer(Cuf(c - from), false);
  if (from > c && from - c <= 3 && !caps_.cub1.empty()) {
    std::string back;
    for (int k = c; k < from; ++k) back += caps_.cub1;
    offer(std::move(back), false);
  }
  offer(ansiHpa_ ? Csi(c + 1, 'G') : Param(caps_.hpa, c), false);
  if (!caps_.cr.empty()) {
    rewrite(0, caps_.cr);
    offer(caps_.cr + Cuf(c), false);
  }
  return found ? best : "";
}

void TerminalOutput::MoveTo(std::string& out, int r, int c,
                            const uint8_t* row) {
  if (curRow_ == r && curCol_ == c) return;
  std::string best = Cup(r, c);
  bool lookFirst = false;
  if (curRow_ == r) {
    bool first = false;
    std::string across = Across(curCol_, c, r, row, first);
    if (!across.empty() && across.size() <= best.size())
      best = across, lookFirst = first;
  } else if (curRow_ >= 0 && r == curRow_ + 1 && !caps_.cud1.empty() &&
             curRow_ != regionBottom_) {
    // One row down: a line feed and a way across; the line feed must not
    // scroll the region. A tty that adds CR leaves the cursor in column 1.
    int from = caps_.rawLf ? curCol_ : -1;
    std::string across;
    bool first = false;
    if (caps_.rawLf || c == 0) across = Across(from, c, r, row, first);
    if (c == 0 && !caps_.rawLf) across = caps_.cr;  // to be sure
    if (!across.empty() || from == c) {
      std::string down =
          across.rfind(caps_.cr, 0) == 0 && !caps_.cr.empty()
              ? caps_.cr + caps_.cud1 + across.substr(caps_.cr.size())
              : caps_.cud1 + across;
      if (down.size() <= best.size()) best = down, lookFirst = first;
    }
  }
  if (lookFirst) {
    const CellLook& look = looks_[row[c * 2 + 1]];
    SetLook(out, look);
  }
  out += best;
  curRow_ = r;
  curCol_ = c;
}

// The frame's side characters: those of cells that hold the black square
// and may be sent, when the terminal shows them at all; none (empty) in the
// usual frame, which then costs one look at the table.
void TerminalOutput::TakeSide(const std::vector<uint8_t>& memory,
                              const std::vector<char32_t>& side) {
  sideNow_.clear();
  if (!sideShown_ || side.empty()) return;
  // Only a cell holding the square may show one: those are found fast.
  const size_t bytes = std::min(memory.size(), side.size() * 2);
  const uint8_t* at = memory.data();
  const uint8_t* end = at + bytes;
  while ((at = static_cast<const uint8_t*>(
              std::memchr(at, kSideCellByte, end - at))) != nullptr) {
    const size_t i = at - memory.data();
    ++at;
    const char32_t ch = side[i / 2];
    if (i % 2 != 0 || ch == 0 || !Showable(ch)) continue;
    if (sideNow_.empty()) sideNow_.assign(memory.size() / 2, 0);
    sideNow_[i / 2] = ch;
  }
}

std::string TerminalOutput::Frame(const std::vector<uint8_t>& memory,
                                  const std::vector<char32_t>& side, int rows,
                                  int row, int col, bool visible) {
  const int cols =
      rows > 0 ? static_cast<int>(memory.size() / (2 * rows)) : kLeastColumns;
  if (termRows_ < rows || termCols_ < cols) return TooSmall(rows, cols);
  std::string out;
  out.reserve(4096);
  const size_t stride = static_cast<size_t>(cols) * 2;
  if (shown_.size() != memory.size() || cols != cols_) {
    shown_.assign(memory.size(), 0);
    shownSide_.clear();
    dirty_.clear();
    cols_ = cols;
    repaint_ = true;
  }
  TakeSide(memory, side);
  dirty_.resize(memory.size() / stride, true);
  if (repaint_) {
    pending_.clear();
    // Whatever ran meanwhile may have left a region of its own behind.
    FullRegion(out);
    out += caps_.sgr0;
    sgr_ = Sgr{};
    sgrKnown_ = true;
    out += caps_.clear;
    curRow_ = curCol_ = -1;
    std::fill(dirty_.begin(), dirty_.end(), true);
    outside_.assign(termRows_, true);
    repaint_ = false;
  }
  out += pending_;
  pending_.clear();
  // Within the terminal (one smaller than the screen has the notice).
  int showRows = std::min(rows, termRows_);
  int showCols = std::min(cols, termCols_);
  bool elFits = !caps_.el.empty() && caps_.bce && termCols_ <= cols;
  std::vector<int> colsOf(std::max(showRows, 0)), blankOf(colsOf.size());
  for (int r = 0; r < showRows; ++r) {
    const uint8_t* now = memory.data() + r * stride;
    uint8_t* was = shown_.data() + r * stride;
    int cells = showCols;
    // Writing the bottom-right cell would scroll such a terminal.
    if (r == termRows_ - 1 && cells == termCols_ && caps_.am && !caps_.xenl)
      --cells;
    // The blank tail of one background, from blankFrom on.
    int blankFrom = cells;
    if (elFits) {
      const CellLook& last = looks_[now[(cells - 1) * 2 + 1]];
      const char32_t* rowSide =
          sideNow_.empty() ? nullptr : &sideNow_[static_cast<size_t>(r) * cols];
      while (blankFrom > 0) {
        int k = blankFrom - 1;
        const CellLook& look = looks_[now[k * 2 + 1]];
        if (glyphs_[now[k * 2]] != " " || look.reverse ||
            (depth_ != ColourDepth::kMono && look.bg != last.bg) ||
            (rowSide && rowSide[k] != 0))
          break;
        --blankFrom;
      }
    }
    colsOf[r] = cells, blankOf[r] = blankFrom;
    // A row the terminal's copy does not know differs in every cell.
    if (dirty_[r])
      for (int i = 0; i < cells * 2; i += 2) was[i + 1] = now[i + 1] ^ 0xFF;
    dirty_[r] = false;
  }
  FillOutside(out, rows);
  bool show =
      visible && row >= 1 && row <= showRows && col >= 1 && col <= showCols;

  // The changed cells row by row, and, when they come in more than one
  // attribute, also attribute by attribute (each colour set once, at the
  // cost of more moves); the shorter goes.
  std::vector<uint8_t> attrs;
  bool seen[256] = {};
  for (int r = 0; r < showRows; ++r) {
    const uint8_t* now = memory.data() + r * stride;
    const uint8_t* was = shown_.data() + r * stride;
    const size_t rowStart = static_cast<size_t>(r) * cols;
    const char32_t* nowSide = sideNow_.empty() ? nullptr : &sideNow_[rowStart];
    const char32_t* wasSide =
        shownSide_.empty() ? nullptr : &shownSide_[rowStart];
    for (int c = 0, i = 0; c < colsOf[r]; ++c, i += 2) {
      if (now[i] == was[i] && now[i + 1] == was[i + 1] &&
          (nowSide ? nowSide[c] : 0) == (wasSide ? wasSide[c] : 0)) {
        // Unchanged cells are passed four at a time, as PaintCells does.
        while (c + 5 <= colsOf[r] &&
               std::memcmp(now + i + 2, was + i + 2, 8) == 0 &&
               ((!nowSide && !wasSide) || SameSides(nowSide, wasSide, c + 1)))
          c += 4, i += 8;
        continue;
      }
      if (!seen[now[i + 1]])
        seen[now[i + 1]] = true, attrs.push_back(now[i + 1]);
    }
  }
  const Sgr sgr = sgr_;
  const bool sgrKnown = sgrKnown_;
  const int curRow = curRow_, curCol = curCol_;
  std::vector<uint8_t> before;
  std::vector<char32_t> sideBefore;
  if (attrs.size() > 1) before = shown_, sideBefore = shownSide_;
  std::string cells;
  cells.reserve(8192);
  for (int r = 0; r < showRows; ++r)
    PaintRow(cells, r, memory.data() + r * stride, colsOf[r], blankOf[r], -1);
  if (show) MoveTo(cells, row - 1, col - 1, nullptr);
  if (attrs.size() > 1) {
    std::vector<uint8_t> byRows = std::move(shown_);
    std::vector<char32_t> sideByRows = std::move(shownSide_);
    const Sgr sgrByRows = sgr_;
    const bool knownByRows = sgrKnown_;
    const int rowByRows = curRow_, colByRows = curCol_;
    shown_ = std::move(before);
    shownSide_ = std::move(sideBefore);
    sgr_ = sgr, sgrKnown_ = sgrKnown, curRow_ = curRow, curCol_ = curCol;
    std::string byLooks;
    byLooks.reserve(cells.size() + 256);
    for (uint8_t attr : attrs)
      for (int r = 0; r < showRows; ++r)
        PaintRow(byLooks, r, memory.data() + r * stride, colsOf[r], blankOf[r],
                 attr);
    if (show) MoveTo(byLooks, row - 1, col - 1, nullptr);
    if (byLooks.size() < cells.size()) {
      cells = std::move(byLooks);
    } else {
      shown_ = std::move(byRows);
      shownSide_ = std::move(sideByRows);
      sgr_ = sgrByRows, sgrKnown_ = knownByRows;
      curRow_ = rowByRows, curCol_ = colByRows;
    }
  }
  out += cells;
  if (static_cast<int>(show) != cursorShown_) {
    out += show ? caps_.cnorm : caps_.civis;
    cursorShown_ = show;
  }
  return out;
}

// The cells of row r that differ from the terminal's copy (only those of
// attribute only, unless it is -1), the blank tail from blankFrom on.
void TerminalOutput::PaintRow(std::string& out, int r, const uint8_t* now,
                              int cols, int blankFrom, int only) {
  if (!sideNow_.empty() || !shownSide_.empty())
    PaintCells<true>(out, r, now, cols, blankFrom, only);
  else
    PaintCells<false>(out, r, now, cols, blankFrom, only);
}

// PaintRow's cells, with side characters in the frame or on the terminal
// (kSides) or without: the usual frame pays nothing for them.
template <bool kSides>
void TerminalOutput::PaintCells(std::string& out, int r, const uint8_t* now,
                                int cols, int blankFrom, int only) {
  uint8_t* was = shown_.data() + static_cast<size_t>(r) * cols_ * 2;
  const size_t rowStart = static_cast<size_t>(r) * cols_;
  const char32_t* nowSide =
      kSides && !sideNow_.empty() ? &sideNow_[rowStart] : nullptr;
  char32_t* wasSide =
      kSides && !shownSide_.empty() ? &shownSide_[rowStart] : nullptr;
  for (int c = 0; c < cols; ++c) {
    int i = c * 2;
    if (now[i] == was[i] && now[i + 1] == was[i + 1] &&
        (!kSides || (nowSide ? nowSide[c] : 0) == (wasSide ? wasSide[c] : 0))) {
      // Most cells are as the terminal shows them: those after an unchanged
      // one are passed four at a time.
      while (c + 5 <= cols && std::memcmp(now + i + 2, was + i + 2, 8) == 0 &&
             (!kSides || SameSides(nowSide, wasSide, c + 1)))
        c += 4, i += 8;
      continue;
    }
    const char32_t side = nowSide ? nowSide[c] : 0;
    if (only >= 0 && now[i + 1] != only) continue;
    if (c >= blankFrom && static_cast<int>(caps_.el.size()) < cols - c) {
      MoveTo(out, r, c, now);
      SetLook(out, looks_[now[i + 1]]);
      out += caps_.el;
      std::copy(now + i, now + cols * 2, was + i);
      if (wasSide) std::fill(wasSide + c, wasSide + cols, 0);
      return;
    }
    MoveTo(out, r, c, now);
    SetLook(out, looks_[now[i + 1]]);
    AddGlyph(out, now[i], side);
    was[i] = now[i];
    was[i + 1] = now[i + 1];
    // The terminal's copy of side characters starts with the first sent.
    if (kSides && side != 0 && !wasSide) {
      shownSide_.assign(shown_.size() / 2, 0);
      wasSide = &shownSide_[rowStart];
    }
    if (wasSide) wasSide[c] = side;
    // A run of the same cell as a repeat of the one just sent.
    int run = 0;
    while (c + 1 + run < cols && now[i + 2 + run * 2] == now[i] &&
           now[i + 3 + run * 2] == now[i + 1] &&
           (nowSide ? nowSide[c + 1 + run] : 0) == side)
      ++run;
    if (c + 1 < blankFrom) run = std::min(run, blankFrom - c - 1);
    // Only a plain ASCII character: tmux, among others, repeats nothing
    // after a character of several UTF-8 bytes, which would leave a gap.
    const std::string& glyph = glyphs_[now[i]];
    const bool plain = side == 0 && glyph.size() == 1 &&
                       static_cast<unsigned char>(glyph[0]) < 0x80;
    if (!caps_.rep.empty() && run > 0 && plain) {
      std::string rep = ansiRep_ ? Csi(run, 'b') : Param(caps_.rep, 0, run + 1);
      size_t bytes = static_cast<size_t>(run);
      if (rep.size() < bytes) {
        out += rep;
        std::copy(now + i, now + i + 2 + run * 2, was + i);
        if (wasSide) std::fill(wasSide + c, wasSide + c + 1 + run, 0);
        c += run;
      }
    }
    curCol_ = c + 1;
    if (curCol_ >= termCols_) curRow_ = curCol_ = -1;  // pending wrap
  }
}

std::string TerminalOutput::Leave() {
  std::string out = pending_;
  pending_.clear();
  FullRegion(out);
  // What runs before the next frame (a suspended program's shell) may set
  // a region of its own: the next repaint sets the whole screen again.
  regionUnknown_ = true;
  out += caps_.sgr0;
  sgrKnown_ = false;
  if (termRows_ > 0) out += Cup(termRows_ - 1, 0);
  curRow_ = curCol_ = -1;
  return out;
}

}  // namespace kv::pc
