// The screen as bytes for a terminal: a copy of what the terminal shows and
// the shortest sequences that bring it to the video array. Pure apart from
// terminfo's parameter expansion (terminfo.h); the terminal console writes the
// result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/terminal_cells.h"
#include "platform/terminal/terminfo.h"
#include "platform/text/cp866.h"

namespace kv::pc {

// The colour depth those capabilities allow; mono forces the monochrome one.
ColourDepth DepthOf(const TermCaps& caps, bool mono);

class TerminalOutput {
 public:
  TerminalOutput(TermCaps caps, ColourDepth depth, Charset charset);

  // The terminal's size now; the next frame clears it and sends every cell.
  void SetTerminalSize(int rows, int cols);
  // The least terminal the screen takes the size of: the notice of a
  // terminal below it asks for this size, of a larger one too small for the
  // screen for the screen's own. 0 x 0 (the screen's own always) at first.
  void SetLeastSize(int rows, int cols) {
    leastRows_ = rows, leastCols_ = cols;
  }
  // The next frame clears the terminal and sends every cell.
  void Invalidate() { repaint_ = true, notice_ = false; }

  // Rows top..bottom (1-based) of the array scrolled by count (up when
  // positive): the terminal is scrolled the same way at the next frame.
  void Scrolled(int top, int bottom, int count);

  // The bytes that show memory (rows rows of 2 bytes a cell) with the cursor
  // at row, col (1-based) when visible. side holds a cell's character past
  // code page 866 (or 0), one entry a cell: on a UTF-8 terminal it is sent
  // as itself where its cell holds the black square; elsewhere the square
  // shows.
  std::string Frame(const std::vector<uint8_t>& memory,
                    const std::vector<char32_t>& side, int rows, int row,
                    int col, bool visible);
  std::string Frame(const std::vector<uint8_t>& memory, int rows, int row,
                    int col, bool visible) {
    return Frame(memory, {}, rows, row, col, visible);
  }

  // Attributes and the scroll region back to normal, the cursor on the last
  // row (before leaving).
  std::string Leave();

 private:
  struct Sgr {
    int fg = -1, bg = -1;  // -1: the terminal's default
    bool bold = false, dim = false, rev = false;
  };
  void SetLook(std::string& out, const CellLook& look);
  bool FitsLook(const uint8_t* cell, char32_t side, const Sgr& sgr) const;
  // What a cell shows: its side character (never a control: the frame
  // takes only Showable ones), else its byte's glyph.
  void AddGlyph(std::string& out, uint8_t byte, char32_t side) const {
    if (side != 0)
      out += Utf8(side);
    else
      out += glyphs_[byte];
  }
  std::string Across(int from, int c, int r, const uint8_t* row,
                     bool& lookFirst) const;
  void MoveTo(std::string& out, int r, int c, const uint8_t* row);
  void PaintRow(std::string& out, int r, const uint8_t* now, int cols,
                int blankFrom, int only);
  template <bool kSides>
  void PaintCells(std::string& out, int r, const uint8_t* now, int cols,
                  int blankFrom, int only);
  // The side character row r, column c (0-based) of the frame being made
  // shows, or 0.
  char32_t SideNow(int r, int c) const {
    return sideNow_.empty() ? 0 : sideNow_[static_cast<size_t>(r) * cols_ + c];
  }
  // ... and the one the terminal shows there.
  char32_t ShownSide(int r, int c) const {
    return shownSide_.empty() ? 0
                              : shownSide_[static_cast<size_t>(r) * cols_ + c];
  }
  void TakeSide(const std::vector<uint8_t>& memory,
                const std::vector<char32_t>& side);
  std::string Cup(int r, int c) const;
  std::string Cuf(int n) const;
  static std::string Csi(int n, char final);
  void FullRegion(std::string& out);
  // terminal_outside.cpp: the terminal past the screen, and the notice that
  // stands in for a screen that does not fit.
  void FillOutside(std::string& out, int rows);
  std::string TooSmall(int rows, int cols);

  TermCaps caps_;
  ColourDepth depth_;
  bool sideShown_;  // side characters are sent as themselves (UTF-8)
  std::string glyphs_[256];
  CellLook looks_[256];
  std::string setaf_[16], setab_[16];
  int termRows_ = 0, termCols_ = 0;
  int leastRows_ = 0, leastCols_ = 0;
  int cols_ = 80;               // the screen's columns, of the last frame
  std::vector<uint8_t> shown_;  // what the terminal shows, as array bytes
  // ... and its side characters (empty while it shows none); the frame's
  // own, 0 where its cell holds another byte (empty when it has none).
  std::vector<char32_t> shownSide_, sideNow_;
  std::vector<bool> dirty_;  // rows whose cells shown_ does not know
  bool repaint_ = true;
  std::string pending_;  // scrolls sent before the next frame's cells
  Sgr sgr_;
  bool sgrKnown_ = false;
  int curRow_ = -1, curCol_ = -1;  // -1: not known
  int cursorShown_ = -1;
  bool ansiCup_ = false;  // cup is ESC [ row ; col H, which may drop ";1"
  bool ansiCuf_ = false, ansiHpa_ = false, ansiRep_ = false;
  // The scroll region (0-based rows) stays set between scrolls: nothing
  // else the renderer sends depends on it but a line down at its bottom.
  int regionTop_ = 0, regionBottom_ = -1;  // bottom -1: the whole screen
  bool regionUnknown_ = false;             // since Leave
  bool keepRegion_ = true;
  std::vector<bool> outside_;  // terminal rows whose part past the screen
                               // is to be painted
  bool notice_ = false;  // the too-small notice is what the terminal shows
};

}  // namespace kv::pc
