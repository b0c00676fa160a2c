// What the shell holds for the whole run: the document and the control
// file's lines, the file menu, and the reset of every shared value.
#pragma once

#include <string>

#include "document/document.h"
#include "platform/process/pool.h"

namespace kv {

// The executable's directory ending in "/", or empty.
extern std::string HomeDir;

// The document: lines 1..N, each its whole content as the file holds it,
// index 0 unused, the upper bound is the line count.
extern Document TextLines;
// The control file's lines, read like a document.
extern Document ControlLines;
// The section index: 45-character entries, the name in 1-40, the header's
// line number right-aligned in 41-45.
extern TextArray SectionList;
// The file menu's entries: control-file lines without trailing blanks.
extern TextArray FileList;
// The menu entry chosen last, kept from one menu pass to the next.
extern int MenuChoice;

// Puts every shared value back as at program start, AuthorLine and
// ContactLine from the settings in force (tests run the program many times
// in one process).
void ResetSharedState();

}  // namespace kv
