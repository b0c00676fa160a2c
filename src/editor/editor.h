// The full-screen editor.
#pragma once

#include <cstdint>
#include <string>

#include "platform/emergency.h"
#include "platform/pool.h"

namespace kv {

// How a run starts when the lines are not the file's own text: an
// emergency copy taken back is unsaved work, so the run starts modified,
// and once the document is saved the copy has done its job.
struct EditStart {
  bool modified = false;
  pc::EmergencyCopy removeAfterSave;  // none when its path is empty
};

// The line cut with Ctrl+Y (80 characters), kept for the whole run.
extern std::string LineBuffer;
// The bytes that line was read from, its end the last LineBufferEndSize of
// them; empty when it was not read from a file. They go with the line into
// whichever document it is put.
extern std::string LineBufferBytes;
extern uint32_t LineBufferEndSize;

// One editing run over the document; title is "Edit: " and the path.
void EditVC(const std::string& title, TextArray& lines,
            const TextArray& sections, const EditStart& start = EditStart());

}  // namespace kv
