// The running executable's full path.
#include <algorithm>

#include "platform/process/testhooks.h"
#include "screen/video_lib.h"

namespace kv {

void ProgramPath(std::string& buffer) {
  // Copied over the buffer's first bytes; the rest stays as it was, and a
  // path longer than the buffer is not written beyond it.
  std::string path = pc::ExecutablePath();
  std::copy_n(path.begin(), std::min(path.size(), buffer.size()),
              buffer.begin());
}

}  // namespace kv
