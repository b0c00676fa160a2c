// Whether a file already holds the bytes a save would write, so that such a
// save leaves it alone: its inode and its times stay.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files/file.h"
#include "platform/files/file_internal.h"

namespace kv::pc {

namespace {

// The document is in memory once already; the file is read this much at a
// time beside it.
constexpr size_t kChunkBytes = 1 << 16;

// Compares what is left to read from fd with the pieces one after another,
// to the file's end.
bool SameToTheEnd(int fd, const std::vector<std::string_view>& pieces) {
  std::string chunk(kChunkBytes, '\0');
  size_t piece = 0, at = 0;  // where in which piece the comparison stands
  for (;;) {
    ssize_t n = read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {  // it may have shrunk meanwhile
      while (piece < pieces.size() && at == pieces[piece].size()) {
        ++piece;
        at = 0;
      }
      return piece == pieces.size();
    }
    for (size_t got = static_cast<size_t>(n), done = 0; done < got;) {
      while (piece < pieces.size() && at == pieces[piece].size()) {
        ++piece;
        at = 0;
      }
      if (piece == pieces.size()) return false;  // the file is longer
      const size_t k = std::min(got - done, pieces[piece].size() - at);
      if (std::memcmp(chunk.data() + done, pieces[piece].data() + at, k) != 0)
        return false;
      done += k;
      at += k;
    }
  }
}

}  // namespace

bool SameBytesOnDisk(const std::string& path, std::string_view bytes) {
  return SameBytesOnDisk(path, std::vector<std::string_view>{bytes});
}

bool SameBytesOnDisk(const std::string& path,
                     const std::vector<std::string_view>& pieces) {
  size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  if (const auto* files = MemoryFiles()) {
    auto it = files->find(path);
    if (it == files->end() || it->second.size() != size) return false;
    size_t at = 0;
    for (std::string_view piece : pieces) {
      if (it->second.compare(at, piece.size(), piece) != 0) return false;
      at += piece.size();
    }
    return true;
  }
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  // Only a regular file is even opened: a device may act on being opened.
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<unsigned long long>(st.st_size) != size)
    return false;
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  bool same =
      fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && SameToTheEnd(fd, pieces);
  // The save that is not written still counts as done: bytes another
  // program wrote may be only in memory yet.
  if (same && fsync(fd) != 0) same = false;
  close(fd);
  return same;
}

}  // namespace kv::pc
