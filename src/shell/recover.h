// Loading a document for editing, what an interrupted save left and its
// newer emergency copy offered first.
#pragma once

#include <string>

#include "editor/editor.h"
#include "platform/process/pool.h"

namespace kv {

// As LoadVC, but the user is asked first about each file an interrupted
// save of the document left (newest first): the old text of a save into the
// file itself is put back into it, or ignored, or deleted; the complete new
// text of another save is opened as a copy is. Then, when the document has
// a newer emergency copy: open the copy (its text loaded in place of the
// file's, start told to begin modified and to remove the copy after a
// save), ignore it, or delete it. A copy that cannot be read gets the
// loader's notice, and the document is loaded as it is. With
// newWhenMissing, a file that is not there (its folder is) starts as a new,
// empty document, start told so.
int LoadOrRecoverVC(const std::string& path, Document& lines,
                    TextArray& sections, EditStart& start,
                    bool newWhenMissing = false);

}  // namespace kv
