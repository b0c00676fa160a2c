// What stands at a path before a document is opened there: a file named
// on the command line that is not there yet becomes a new document.
#include <sys/stat.h>

#include <cerrno>

#include "platform/files/file.h"
#include "platform/files/file_internal.h"

namespace kv::pc {

AtPath WhatIsAt(const std::string& path) {
  struct stat st;
  // A name that is there in any form, a dangling link among them, is for
  // the loader to open or to refuse.
  if (path.empty() || path.find('\0') != std::string::npos ||
      BaseName(path).empty() || lstat(path.c_str(), &st) == 0 ||
      errno != ENOENT)
    return AtPath::kSomething;
  if (stat(DirName(path).c_str(), &st) == 0)
    return S_ISDIR(st.st_mode) ? AtPath::kNothing : AtPath::kSomething;
  return errno == ENOENT ? AtPath::kNoFolder : AtPath::kSomething;
}

}  // namespace kv::pc
