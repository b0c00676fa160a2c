// Emergency copies found again when their document is opened.
#pragma once

#include <string>

namespace kv::pc {

// A copy found for a document: where it is, when it was written (local
// time, "YYYY-MM-DD HH:MM") and which file it is, so that nothing put in
// its place since is taken for it. An empty path: none.
struct EmergencyCopy {
  std::string path;
  std::string time;
  unsigned long long device = 0, inode = 0;
};

// The newest emergency copy of the document at path (path.save,
// path.save.1, ...) beside it, in the home folder or in the user's private
// folder under TMPDIR, that is newer than the document (any, when the
// document is gone). Only a regular file of the user's own counts; a
// symbolic link is never followed. Never raises.
EmergencyCopy FindEmergencyCopy(const std::string& path);

// True when the file channel's last read of copy.path read the copy that
// was found; the document as it is now is then noted as what the edit
// starts from, so that saving over a later change asks first.
bool TakeEmergencyCopy(const EmergencyCopy& copy, const std::string& path);

// Removes the copy when its name still holds the file found. False when it
// could not be removed.
bool RemoveEmergencyCopy(const EmergencyCopy& copy);

}  // namespace kv::pc
