// A folder's names, read once for every look at it: finding a document's
// copies and save files takes one pass over each folder, not a look-up of
// every name they could have.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/files/file_internal.h"

namespace kv::pc {

const std::vector<std::string>& FolderNames::In(const std::string& dir) {
  static const std::vector<std::string> kNone;
  for (const Listing& l : read_)
    if (l.dir == dir) return l.names;
  int fd =
      open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return kNone;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return kNone;
  }
  Listing listing;
  listing.dir = dir;
  listing.device = st.st_dev;
  listing.inode = st.st_ino;
  // The same folder by another name (the document in the home folder).
  for (const Listing& l : read_)
    if (l.device == listing.device && l.inode == listing.inode) {
      close(fd);
      listing.names = l.names;
      read_.push_back(std::move(listing));
      return read_.back().names;
    }
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return kNone;
  }
  while (const struct dirent* e = readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      listing.names.emplace_back(e->d_name);
  closedir(d);
  read_.push_back(std::move(listing));
  return read_.back().names;
}

}  // namespace kv::pc
