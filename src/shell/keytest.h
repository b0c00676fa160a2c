// The --keys screen: what the key reader reports for every key pressed, so
// that a person (or a terminal test) can check a terminal's keys.
#pragma once

namespace kv {

// Runs until F10 is pressed twice in a row; leaves a cleared screen and
// returns the exit status. The caller finishes the console.
int KeyTestVC();

}  // namespace kv
