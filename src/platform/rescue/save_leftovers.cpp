// What a save leaves beside its document while it runs, named so that the
// process and the state can be told: ".STEM.kvedit-TAG-XXXXXX" while being
// written, "-new-" before the tag once the new text is complete and synced,
// "-old-" for the complete old text kept while a save writes into the file
// itself. After the process has ended, the complete ones are offered back
// and the others removed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/file_internal.h"
#include "platform/rescue/emergency.h"

namespace kv::pc {

namespace {

constexpr std::string_view kMark = ".kvedit-";
// What a save file's name holds beside its stem: the leading ".", the mark,
// "new-" or "old-", the tag (a pid of 7 digits, a start of 20, a boot of 8
// and two "-") and mkostemp's "-XXXXXX".
constexpr size_t kReserve = 1 + kMark.size() + 4 + 37 + 7;

bool Newer(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// What the part of a name after ".STEM" tells: -1 no save file of this
// program's (or one of an earlier version, which tells no process), 0
// being written, 1 the new text complete, 2 the old text; tag is set.
int KindOf(std::string_view rest, std::string_view& tag) {
  if (!rest.starts_with(kMark)) return -1;
  rest.remove_prefix(kMark.size());
  int kind = 0;
  if (rest.starts_with("new-")) kind = 1;
  if (rest.starts_with("old-")) kind = 2;
  if (kind) rest.remove_prefix(4);
  size_t length = TagLength(rest);
  // mkostemp's six letters and digits end the name.
  if (length == 0 || rest.size() != length + 7 || rest[length] != '-')
    return -1;
  tag = rest.substr(0, length);
  return kind;
}

}  // namespace

std::string SaveFileTemplate(const std::string& target) {
  std::string dir = DirName(target);
  bool isShort;
  std::string stem = StemToWrite(StemOfName(BaseName(target)), NameMax(dir),
                                 kReserve, isShort);
  return dir + "/." + stem + std::string(kMark) + ProcessTag() + "-XXXXXX";
}

std::string CompleteSaveFileName(const std::string& written, bool oldText) {
  // The tag and mkostemp's letters hold no ".", so the last mark is ours.
  size_t at = written.rfind(kMark) + kMark.size();
  return written.substr(0, at) + (oldText ? "old-" : "new-") +
         written.substr(at);
}

std::vector<InterruptedSave> FindInterruptedSavesIn(const std::string& path,
                                                    FolderNames& folders) {
  std::vector<InterruptedSave> found;
  std::vector<std::pair<struct timespec, InterruptedSave>> dated;
  if (path.empty() || path.find('\0') != std::string::npos) return found;
  // A save writes beside the file a link names.
  std::string target;
  try {
    target = FollowLinks(path);
  } catch (...) {
    return found;
  }
  const std::string dir = DirName(target) + "/";
  const NameStem stem = StemOfName(BaseName(target));
  // The user's own files count, and those a save gave the document's owner.
  struct stat doc;
  const bool exists = stat(target.c_str(), &doc) == 0;
  for (const std::string& name : folders.In(dir)) {
    bool isShort;
    size_t at = name.size() > 1 && name[0] == '.'
                    ? StemAt(stem, std::string_view(name).substr(1), isShort)
                    : 0;
    std::string_view tag;
    int kind = at ? KindOf(std::string_view(name).substr(1 + at), tag) : -1;
    if (kind < 0 || !ProcessEnded(tag)) continue;
    std::string file = dir + name;
    struct stat st;
    if (lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        (st.st_uid != geteuid() && (!exists || st.st_uid != doc.st_uid)))
      continue;
    if (kind == 0) {
      unlink(file.c_str());  // never complete: the document is as it was
      continue;
    }
    // Offered only to a user who can take it back (root's save of a file
    // the user may read, seen by the user, is root's to answer).
    if (faccessat(AT_FDCWD, file.c_str(), R_OK, AT_EACCESS) != 0) continue;
    InterruptedSave save;
    save.oldText = kind == 2;
    save.size = st.st_size;
    save.file = CopyFound(file, st);
    dated.emplace_back(st.st_mtim, save);
  }
  std::sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
    return Newer(a.first, b.first);
  });
  for (auto& d : dated) found.push_back(std::move(d.second));
  return found;
}

std::vector<InterruptedSave> FindInterruptedSaves(const std::string& path) {
  FolderNames folders;
  return FindInterruptedSavesIn(path, folders);
}

bool PutBackOldText(const InterruptedSave& save, const std::string& path) {
  if (!save.oldText) return false;
  std::string target;
  try {
    target = FollowLinks(path);
  } catch (...) {
    return false;
  }
  struct stat st;
  if (lstat(save.file.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_dev != save.file.device || st.st_ino != save.file.inode)
    return false;
  return PutBack(save.file.path, target);
}

}  // namespace kv::pc
