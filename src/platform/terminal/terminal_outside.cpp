// The terminal around the screen: past its columns and below its rows the
// desktop's blue, so that the screen reads as one; and a terminal too small
// for the screen shows a one-line notice instead of a clipped screen.
#include <string>

#include "platform/console/attributes.h"
#include "platform/terminal/terminal_output.h"

namespace kv::pc {

namespace {

// The repeat of the character just sent, count times more.
std::string Repeat(const std::string& rep, int count) {
  return Param(rep, 0, count + 1);
}

}  // namespace

void TerminalOutput::FillOutside(std::string& out, int rows) {
  for (int r = 0; r < termRows_ && r < static_cast<int>(outside_.size()); ++r) {
    if (!outside_[r]) continue;
    outside_[r] = false;
    int from = r < rows ? cols_ : 0;
    int to = termCols_;
    // Writing the bottom-right cell would scroll such a terminal.
    if (r == termRows_ - 1 && caps_.am && !caps_.xenl) --to;
    if (from >= to) continue;
    MoveTo(out, r, from, nullptr);
    SetLook(out, looks_[attr::kDesktop]);
    if (caps_.bce && !caps_.el.empty() && to == termCols_) {
      out += caps_.el;
      continue;  // the cursor stays where it was
    }
    out += ' ';
    int more = to - from - 1;
    std::string rep = more > 0 ? Repeat(caps_.rep, more) : "";
    if (!rep.empty() && static_cast<int>(rep.size()) < more)
      out += rep;
    else
      out += std::string(static_cast<size_t>(more), ' ');
    curCol_ = to;
    if (curCol_ >= termCols_) curRow_ = curCol_ = -1;  // pending wrap
  }
}

std::string TerminalOutput::TooSmall(int rows, int cols) {
  pending_.clear();
  repaint_ = true;  // the screen comes back in full once it fits
  // Shown once, and again after a resize or an invalidation.
  if (notice_) return "";
  notice_ = true;
  // Below the least size the screen would take any size from it on.
  if (termRows_ < leastRows_ || termCols_ < leastCols_)
    rows = leastRows_, cols = leastCols_;
  std::string notice = "Terminal too small: " + std::to_string(cols) + " x " +
                       std::to_string(rows) + " needed";
  int fits = termCols_;
  if (termRows_ == 1 && caps_.am && !caps_.xenl) --fits;
  if (fits < 0) fits = 0;
  if (static_cast<int>(notice.size()) > fits) notice.resize(fits);
  std::string out;
  FullRegion(out);  // a region of the old size may not fit the new one
  out += caps_.sgr0 + caps_.clear + Cup(0, 0) + notice;
  sgr_ = Sgr{};
  sgrKnown_ = true;
  curRow_ = curCol_ = -1;
  if (cursorShown_ != 0) out += caps_.civis;
  cursorShown_ = 0;
  return out;
}

}  // namespace kv::pc
