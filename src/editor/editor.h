// The full-screen editor.
#pragma once

#include <string>

#include "platform/pool.h"

namespace kv {

// One editing run over the document; title is "Edit: " and the path.
void EditVC(const std::string& title, TextArray& lines,
            const TextArray& sections);

}  // namespace kv
