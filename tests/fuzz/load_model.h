// A plain model of the loader's byte rules for the loader's fuzzer. Built
// without coverage instrumentation: the fuzzer is to explore the program,
// not the model.
#pragma once

#include <string>
#include <vector>

#include "platform/pool.h"

namespace kvfuzz {

// The 80-column lines the loader must make of bytes: NULs taken out,
// everything from the first Ctrl+Z cut off, lines by the CR rules (by LF
// when no CR is left), each cut to 80, its tabs as eight blanks, cut to 80
// again and padded.
std::vector<std::string> ModelLines(const std::string& bytes);

// Lines 1..UBound of lines are model, in order.
bool SameLines(const kv::TextArray& lines,
               const std::vector<std::string>& model);
bool SameLines(const kv::TextArray& lines, const kv::TextArray& again);

// True when a line's text (trailing blanks aside) ends in a LF: saved by CR
// rules, it runs on into the next line when read back.
bool EndsInLf(const kv::TextArray& lines);

}  // namespace kvfuzz
