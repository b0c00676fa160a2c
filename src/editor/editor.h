// The full-screen editor, and the loading and saving it shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "platform/files/edit_lock.h"
#include "platform/process/pool.h"
#include "platform/rescue/emergency.h"

namespace kv {

// How a run starts when the lines are not the file's own text: an
// emergency copy taken back is unsaved work, so the run starts modified,
// and once the document is saved the copy has done its job. A line (from
// 1; past the end: the last) puts the cursor there at a display column
// and offers no section list; a new file is told so. A check (the words
// of a command) runs on the new text before each save puts it in place.
struct EditStart {
  bool modified = false;
  pc::EmergencyCopy removeAfterSave;  // none when its path is empty
  int line = 0, column = 0;
  bool newFile = false;
  std::vector<std::string> check;
  // The caller's lock on the document, moved to the new name by a save
  // under another name; none when null.
  pc::EditLock* lock = nullptr;
};

// The lines cut with Ctrl+Y (one line, or a marked block) or deleted with
// F8, kept for the whole run: each line's content as bytes and its end
// (none for a line that had none, or was no line of the file), and the
// encoding of those bytes, the document's they were cut from. Empty at
// first: Shift+Ins then puts an empty line.
struct BufferedLine {
  std::string bytes;
  LineEnd end = LineEnd::kNone;
};
extern std::vector<BufferedLine> LineBuffer;
extern pc::Encoding LineBufferEncoding;

// One editing run over the document; title is "Edit: " and the path.
void EditVC(const std::string& title, Document& lines, TextArray& sections,
            const EditStart& start = EditStart());

// -1 when the file was read into lines and sections, 0 after a notice
// ("Reading the file" shows while it reads).
int LoadVC(const std::string& path, Document& lines, TextArray& sections);
// -1 when every line was written, 0 after "Can't save the file".
int SaveVC(const std::string& path, const Document& lines);
// The same without the failure's notice: 0 with the reason in the
// system's words ("permission denied", ...).
int SaveVC(const std::string& path, const Document& lines, std::string& reason);

}  // namespace kv
