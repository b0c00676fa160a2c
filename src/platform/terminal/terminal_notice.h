// A frame held back for a moment: a progress notice is written only when
// the work behind it is still going when a one-shot timer (SIGALRM) fires,
// so that quick work never sends it.
#pragma once

#include <string>

namespace kv::pc {

// Installs the timer's handler; ReleaseNoticeTimer puts the former back.
void CatchNoticeTimer();
void ReleaseNoticeTimer();

// Writes bytes to standard output after ms milliseconds unless
// SettleNotice comes first. Replaces what was armed before.
void WriteNoticeLater(std::string bytes, int ms);

// Disarms the timer; true when the bytes have been written.
bool SettleNotice();

}  // namespace kv::pc
