// The screen attributes the program paints with: PC text attributes,
// background in bits 4-6 and foreground in bits 0-3.
#pragma once

namespace kv::pc::attr {

constexpr int kPanel = 48;         // black on cyan: title bar, key bar, panels
constexpr int kDesktop = 16;       // black on blue
constexpr int kText = 30;          // yellow on blue: a line's text
constexpr int kComment = 27;       // light cyan on blue: from the ';' on
constexpr int kGrey = 7;           // light grey on black: the plain screen,
                                   // key numbers, highlight bar, [ Ok ]
constexpr int kNotice = 112;       // black on grey: progress notices, prompts
constexpr int kRedNotice = 79;     // white on red: notices that wait
constexpr int kHelpHeading = 62;   // yellow on cyan
constexpr int kShadow = 8;         // dark grey on black
constexpr int kLongLineMark = 31;  // white on blue
constexpr int kMarked = 112;       // black on light grey: marked lines (and
                                   // reverse video without colours)

}  // namespace kv::pc::attr
