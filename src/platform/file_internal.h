// What the file channel and the emergency copy share: path parts and the
// one way bytes reach a file (with the tests' fault seam).
#pragma once

#include <cstddef>
#include <string>

namespace kv::pc {

// The directory part of path ("." when it has none) and the part after the
// last "/".
std::string DirName(const std::string& path);
std::string BaseName(const std::string& path);

// Writes every byte to fd; 0, or the errno of the failure.
int WriteAll(int fd, const char* data, size_t size);

}  // namespace kv::pc
