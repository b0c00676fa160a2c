// Whether a file already holds the bytes a save would write, so that such a
// save leaves it alone: its inode and its times stay.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Compares what is left to read from fd with bytes, to the file's end.
bool SameToTheEnd(int fd, std::string_view bytes) {
  std::string chunk(kChunkBytes, '\0');
  size_t at = 0;
  for (;;) {
    ssize_t n = read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return at == bytes.size();  // it may have shrunk meanwhile
    size_t got = static_cast<size_t>(n);
    if (got > bytes.size() - at ||
        std::memcmp(chunk.data(), bytes.data() + at, got) != 0)
      return false;
    at += got;
  }
}

}  // namespace

bool SameBytesOnDisk(const std::string& path, std::string_view bytes) {
  if (const auto* files = MemoryFiles()) {
    auto it = files->find(path);
    return it != files->end() && it->second == bytes;
  }
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  // Only a regular file is even opened: a device may act on being opened.
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<unsigned long long>(st.st_size) != bytes.size())
    return false;
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  bool same =
      fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && SameToTheEnd(fd, bytes);
  // The save that is not written still counts as done: bytes another
  // program wrote may be only in memory yet.
  if (same && fsync(fd) != 0) same = false;
  close(fd);
  return same;
}

}  // namespace kv::pc
