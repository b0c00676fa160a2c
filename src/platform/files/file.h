// File channel 1 and the other file services, every failure raised as the
// system's error number (one errno table, in file.cpp).
#pragma once

#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace kv::pc {

// The system's error number for an errno value of a call on path.
int ErrorNumberOfErrno(int err, const std::string& path);
// The system's own words for the last failure told by its number
// ("permission denied", "no space left on device", ...), empty when none
// was; ForgetFailureReason clears it before a piece of work.
std::string LastFailureReason();
void ForgetFailureReason();
// True when this user can save a document at path as the file channel
// saves it: the file writable, and its folder too unless the file is
// written into itself (other hard links); a read-only file system makes
// neither writable, for root too. A file that does not exist: its folder.
bool CanSave(const std::string& path);
// What stands at path: something (a file, or anything the loader will
// open or refuse), nothing in a folder that exists, or not even the folder
// (a missing folder on the way to it). Never raises.
enum class AtPath { kSomething, kNothing, kNoFolder };
AtPath WhatIsAt(const std::string& path);
// The permission bits of the file at path (through links), -1 when there
// is none; and the bits of path cut down to those of mode (a copy saved
// under another name never gets wider ones than its document). Never raise.
int FileMode(const std::string& path);
void LimitMode(const std::string& path, int mode);

// Opens path for reading as channel 1: the whole file is read once, at
// open, when it is at most limit bytes long (a longer one is measured but
// its bytes raise 7). A directory gives 75.
void OpenInput(const std::string& path, long limit = LONG_MAX);
// What tells that a file changed on disk: its device, inode, size,
// modification time and change time (a rewrite of the same size with its
// modification time put back still moves the change time; so do a chmod,
// a chown and a link added by another, which are taken as changes too).
// Size -1: not known.
struct FileStamp {
  unsigned long long device = 0, inode = 0;
  long long size = -1, seconds = 0, nanoseconds = 0;
  long long changeSeconds = 0, changeNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp path had when it was last opened for reading in this run.
FileStamp StampWhenRead(const std::string& path);
// The stamp path has now (through symbolic links).
FileStamp StampNow(const std::string& path);

// Length in bytes of the file open for reading.
long InputLength();
// The file's bytes as read (empty when it was too long), until they are
// handed over.
std::string_view InputData();
// Hands over the file's bytes, all of them (also past a Ctrl+Z); nothing
// more can be read.
std::string TakeInputBytes();

// Opens path for writing as channel 1. The bytes go to a new file created
// exclusively beside the target (through a symbolic link: beside the link's
// target) with the old file's owner and group (whatever the folder gave
// it), then its permission bits and extended attributes (its ACL among
// them); the target is replaced only when the channel is closed and
// everything is written and synced (the new file is first renamed to tell
// it complete, so that a kill just before the replacing leaves it to be
// offered back). A target with other hard links, or with an owner, group
// or attribute the new file cannot take, is written into itself instead, a
// complete copy of its old bytes kept beside
// it until the new ones are synced and put back when the write fails.
void OpenOutput(const std::string& path);
// True when path (through symbolic links) is a regular file holding
// exactly bytes, synced: a save of them has nothing to write. The file is
// read a chunk at a time, never whole beside bytes; false when it cannot
// be told.
bool SameBytesOnDisk(const std::string& path, std::string_view bytes);
// The same for bytes given in pieces, one after another.
bool SameBytesOnDisk(const std::string& path,
                     const std::vector<std::string_view>& pieces);

// Writes text followed by CR LF.
void WriteLine(std::string_view text);
// Writes bytes as they are.
void WriteBytes(std::string_view bytes);

bool ChannelOpen();
// Closes channel 1; for output this commits (sync, rename over the target).
void CloseChannel();
// Closes channel 1 after a failure: output written so far is removed and the
// target is left as it was (its old bytes put back). Never raises.
void AbandonChannel();

// Writes bytes (what a save of the document would write) to a new
// emergency copy beside path: path.save, or path.save.1, .2, ... when that
// exists, a name too long for the folder in a short form with a record of
// the whole beside it; never over an existing file; with the document's
// permission bits (never wider than 0600 | the file's) and its group, or
// without the group bits when that group cannot be given; in the home
// directory when the file's directory is not writable, and failing that in
// the user's private folder under TMPDIR, named there by the document's
// full path. Returns the copy's path, or empty when none could be written.
// Never raises.
std::string WriteEmergencyCopy(const std::string& path,
                               const std::string& bytes);

// The emergency copies written in this run, oldest first, so that the user
// can be told where they are once the terminal is back.
const std::vector<std::string>& EmergencyCopiesWritten();
// The documents whose unsaved changes no copy could hold, in this run.
const std::vector<std::string>& EmergencyCopiesFailed();

}  // namespace kv::pc
