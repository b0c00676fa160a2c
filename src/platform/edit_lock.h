// Who else is editing a document: the lock this program leaves beside the
// file while it is open, and the locks and swap files of other editors.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv::pc {

// Another process editing the file, alive on this host.
struct OtherEditor {
  std::string user;  // as its lock names it
  long pid = 0;
  std::string since;  // local time, "YYYY-MM-DD HH:MM"
};

// What a lock's or a swap file's bytes tell of its owner; false when they
// are no such thing. A lock (`.#NAME`, the link's target, or the bytes of
// a plain file in its place) reads "USER@HOST.PID", with ":BOOT" after it
// when it tells the boot's time; a swap file of vim or nano (`.NAME.swp`)
// starts with "b0VIM " or "b0nano" and holds the pid (4 bytes, least
// significant first) at byte 24, the user's name at 28 and the host's at
// 68, each ended by a NUL.
struct LockOwner {
  std::string user, host;
  long pid = 0;
  long long boot = -1;  // seconds since the epoch; -1 when not told
};
bool ReadLockText(std::string_view text, LockOwner& owner);
bool ReadSwapBytes(std::string_view bytes, LockOwner& owner);

// The lock's or swap file's owner beside the document at path (and beside
// the file a symbolic link names) that is another process, alive on this
// host and started before its file was made; none when there is none, its
// process is gone or runs on another host, or the folder cannot be written
// (nothing is asked there). A symbolic link is read, never followed; a
// swap file is only read. Never raises.
std::optional<OtherEditor> OtherEditorOf(const std::string& path);

// This process's lock on the document at path: `.#NAME` beside the file
// (beside the one a symbolic link names), a symbolic link to
// "USER@HOST.PID:BOOT". A lock whose process is gone is replaced; nothing
// else that has the name is touched, and a folder that cannot be written
// gets none. Removed when released, when this goes, and by the crash
// handler; only while it still is the link this process made.
class EditLock {
 public:
  EditLock() = default;
  ~EditLock() { Release(); }
  EditLock(const EditLock&) = delete;
  EditLock& operator=(const EditLock&) = delete;

  // True when the lock was made.
  bool Take(const std::string& path);
  void Release();
  // The lock's path, empty when none is held.
  const std::string& Path() const { return path_; }

 private:
  std::string path_, text_;
};

// "USER@HOST.PID:BOOT" for this process.
std::string OwnLockText();

}  // namespace kv::pc
