/*
 * Hands out queued keys in order, and throws ScriptEnd when none is left.
 */
#include "platform/script_console.h"

#include "platform/errors.h"

namespace kv::pc {

void ScriptConsole::DiscardTypeAhead() {
  while (!queue_.empty() && queue_.front().typedAhead) queue_.pop_front();
}

RawKey ScriptConsole::WaitKey() {
  // Counted first, so the wait that throws counts too.
  ++waits;
  if (queue_.empty()) throw ScriptEnd{};
  RawKey key = queue_.front().key;
  queue_.pop_front();
  return key;
}

}  // namespace kv::pc
