/*
 * Feeds queued test keys to whoever waits and throws ScriptEnd once none remain.
 */
#include "platform/console/script_console.h"

#include "platform/process/errors.h"

namespace kv::pc {

void ScriptConsole::DiscardTypeAhead() {
  while (!queue_.empty() && queue_.front().typedAhead) queue_.pop_front();
}

RawKey ScriptConsole::WaitKey() {
  ++waits;
  if (queue_.empty()) throw ScriptEnd{};
  Queued next = queue_.front();
  queue_.pop_front();
  // The new size is set before the caller sees the report.
  if (next.key.resize) SetSize(next.rows, next.columns);
  return next.key;
}

}  // namespace kv::pc
