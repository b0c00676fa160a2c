// What the file channel and the emergency copy share: path parts and the
// one way bytes reach a file (with the tests' fault seam).
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emergency.h"

namespace kv::pc {

// The directory part of path ("." when it has none) and the part after the
// last "/".
std::string DirName(const std::string& path);
std::string BaseName(const std::string& path);

// The files held in memory in place of the disk (testhooks.h), or null.
const std::map<std::string, std::string>* MemoryFiles();

// Notes st as what path was when it was opened for reading.
void RememberStamp(const std::string& path, const struct stat& st);

// The file a symbolic link finally names (path itself when it is none):
// the file a save replaces and beside which it writes. Raises the system's
// error number.
std::string FollowLinks(std::string path);

// The longest file name the folder dir (a path, or empty for ".") takes.
size_t NameMax(const std::string& dir);

// How one document's files are named in a folder. The stem is the key
// itself when it fits (the file name; for a copy away from the document,
// its full path with each "/" as "%"); otherwise, and for a full path that
// holds "%", the short form: the file name's first bytes, "~" and 16 hex
// digits of the key's hash.
struct NameStem {
  std::string key;    // the file name or the full path
  std::string whole;  // the key as a stem; empty: only the short form names
  std::string lead;   // the file name, which a short form starts with
  std::string tag;    // "~" and the key's hash
};
NameStem StemOfName(const std::string& base);
NameStem StemOfPath(const std::string& fullPath);
// The stem of a name written in a folder whose names take max bytes, with
// reserve bytes left for what follows it; isShort tells the short form.
std::string StemToWrite(const NameStem& stem, size_t max, size_t reserve,
                        bool& isShort);
// How many leading bytes of name are the stem (whole or a short form of
// it), 0 when it does not start with it.
size_t StemAt(const NameStem& stem, std::string_view name, bool& isShort);

// The part of an emergency copy's name after its stem: ".save" for copy 0,
// ".save.N" for copy N; and the copy number that such a part gives, -1 when
// it is not one.
std::string CopySuffix(int number);
int CopyNumber(std::string_view rest);
// The highest copy number tried.
constexpr int kMaxCopyNumber = 99;
// What the name of the file beside a copy named by the short form that
// records its key adds to the copy's name.
inline constexpr std::string_view kRecordSuffix = ".for";
// The document's full path (absolute, links resolved; for a file not yet
// made, its folder's), as first found in this run: what a copy away from
// the document is named by, so that it is found again for that file alone
// even when the folder went away meanwhile.
std::string DocumentFullPath(const std::string& path);
// The folders copies go to when the document's own cannot take one, each
// ending in "/", or empty when there is none: the home folder, and the
// user's private folder under TMPDIR (or /tmp), mode 0700, created when
// create is set; one that exists but is not the user's own 0700 folder is
// refused.
std::string HomeCopyFolder();
std::string PrivateCopyFolder(bool create);

// The names in folders, each folder read once however often it is asked
// for (also under another name) while one look lasts.
class FolderNames {
 public:
  // The names in dir (a path, or empty for "."), without "." and "..";
  // none when it cannot be read.
  const std::vector<std::string>& In(const std::string& dir);

 private:
  struct Listing {
    std::string dir;
    unsigned long long device = 0, inode = 0;
    std::vector<std::string> names;
  };
  std::vector<Listing> read_;
};

// The copy at path as found, st its lstat: its time as the user is told it.
EmergencyCopy CopyFound(const std::string& path, const struct stat& st);
// The looks of emergency.h with the folders read once for both.
EmergencyCopy FindEmergencyCopyIn(const std::string& path,
                                  FolderNames& folders);
std::vector<InterruptedSave> FindInterruptedSavesIn(const std::string& path,
                                                    FolderNames& folders);

// This process as the names of its save files tell it, "PID-START-BOOT":
// its pid, when it started (clock ticks after boot) and the first 8 hex
// digits of the boot's id, so that a pid used again by a later process, in
// this boot or another, is not taken for it.
std::string ProcessTag();
// The length of the tag at the start of text, 0 when there is none.
size_t TagLength(std::string_view text);
// True when the process a tag names has surely ended; false also when that
// cannot be told.
bool ProcessEnded(std::string_view tag);

// When this boot began, and when process pid started, in seconds since
// the epoch (from /proc); -1 when that cannot be told.
long long BootTime();
long long ProcessStartTime(long pid);

// The template (for mkostemp) of a file a save writes beside target before
// it is complete; the name such a file takes once it is complete and
// synced: the new text of a save (oldText false) or the old text kept
// while a save writes into the file itself.
std::string SaveFileTemplate(const std::string& target);
std::string CompleteSaveFileName(const std::string& written, bool oldText);

// Writes every byte to fd; 0, or the errno of the failure.
int WriteAll(int fd, const char* data, size_t size);

// Gives the new file fd the owner and group of old where it got others
// (the process's, or a set-group-ID folder's group); false when it cannot.
bool GiveOwner(int fd, const struct stat& old);

// True when to now holds exactly the extended attributes of from, its
// access ACL among them; false when one could not be read, set or removed.
bool CopyAttributes(int from, int to);

// A complete, synced copy of the file open as from (readable), made beside
// target and readable by its owner only, named as the old text of a save
// only once complete; its name. Raises the system's error number.
std::string KeepCopy(int from, const std::string& target);
// After a failed write into target itself: the kept bytes go back into
// target and the copy is removed; when target cannot take them, the copy
// replaces it by name. False when neither could be done (the copy stays).
// Never raises.
bool PutBack(const std::string& keep, const std::string& target);
// After a complete write into target itself: the kept copy is removed.
void DropKeptCopy(const std::string& keep);

}  // namespace kv::pc
