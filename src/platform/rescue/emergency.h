// Emergency copies and what interrupted saves left, found again when their
// document is opened.
#pragma once

#include <string>
#include <vector>

namespace kv::pc {

// A copy found for a document: where it is (a full path), when it was
// written (local time, "YYYY-MM-DD HH:MM") and which file it is, so that
// nothing put in its place since is taken for it; the file beside it that
// records which document it belongs to, when it has one. An empty path:
// none.
struct EmergencyCopy {
  std::string path;
  std::string time;
  unsigned long long device = 0, inode = 0;
  std::string record;
};

// The newest emergency copy of the document at path that is newer than the
// document (any, when the document is gone): beside it (path.save,
// path.save.1, ...; a name too long for that in a short form that records
// the whole name), in the home folder or in the user's private folder under
// TMPDIR (named by the document's full path, absolute with links resolved).
// A copy elsewhere counts only for the document it names; a copy without
// a record (of an earlier version) only beside the document, under the
// document's exact name. Only a regular file of the user's own counts; a
// symbolic link is never followed. Never raises.
EmergencyCopy FindEmergencyCopy(const std::string& path);

// True when the file channel's last read of copy.path read the copy that
// was found; the document as it is now is then noted as what the edit
// starts from, so that saving over a later change asks first.
bool TakeEmergencyCopy(const EmergencyCopy& copy, const std::string& path);

// Removes the copy (and its record) when its name still holds the file
// found. False when it could not be removed.
bool RemoveEmergencyCopy(const EmergencyCopy& copy);

// What a save that was interrupted left beside its document: the old text
// a save into the file itself kept (oldText), or the new text of a save
// that had written and synced all of it; its size in bytes.
struct InterruptedSave {
  bool oldText = false;
  EmergencyCopy file;
  long long size = 0;
};

// What interrupted saves of the document at path left beside the file a
// link names, newest first: only of processes that have ended, and only
// files of the user's own or of the document's owner. What such a save
// left unfinished is removed: the document was never touched by it. Never
// raises.
std::vector<InterruptedSave> FindInterruptedSaves(const std::string& path);

// Both looks at once, each folder read a single time.
struct Leftovers {
  std::vector<InterruptedSave> saves;
  EmergencyCopy copy;
};
Leftovers FindLeftovers(const std::string& path);

// Writes the old text back into the document itself, so that every hard
// link shows it again, and removes the old copy once the document is
// synced; when the document cannot take it, the copy takes the document's
// name. False when neither could be done: the copy stays.
bool PutBackOldText(const InterruptedSave& save, const std::string& path);

}  // namespace kv::pc
