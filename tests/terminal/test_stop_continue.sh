# Stop and continue: SIGTSTP puts the terminal back as it was and stops the
# program; fg takes raw mode, the alternate screen and the keypad mode again
# and repaints in full. Ctrl+Z typed in the editor is a key, never a stop.
source "$(dirname "$0")/lib.sh" "$1"

printf 'first line\r\nsecond line\r\n' >"$WORK/doc.cfg"
kv_start xterm-256color 80 25
kv_modes_before
kv_type "bash -c 'echo \$\$ >$WORK/pid; exec $KVEDIT doc.cfg'"
kv_wait "Line 1 "
pid=$(kv_pid)

# Typed Ctrl+Z: the editor keeps running (a refused character, a beep).
kv_keys C-z
sleep 0.3
[ "$(ps -o stat= -p "$pid" | cut -c1)" != T ] || kv_fail "Ctrl+Z stopped the program"
[ "$(kv_flag alternate_on)" = 1 ] || kv_fail "Ctrl+Z left the alternate screen"

for round in 1 2; do
  kill -TSTP "$pid"
  kv_wait "Stopped"
  [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] || kv_fail "SIGTSTP did not stop the program"
  rm -f "$WORK/modes.after"
  kv_modes_restored
  kv_type "clear; fg"
  kv_wait "Line 1 "
  [ "$(kv_flag alternate_on)" = 1 ] || kv_fail "fg: not in the alternate screen"
  [ "$(kv_flag keypad_cursor_flag)" = 1 ] || kv_fail "fg: the keypad is not in application mode"
  kv_screen | grep -qE 'Stopped|^\$ ' && kv_fail "fg: the shell's lines stay on the screen"
  # Raw mode again: an arrow key moves, nothing is echoed.
  kv_keys Down
  kv_wait "Line 2 "
  kv_keys Up
  kv_wait "Line 1 "
  kv_screen | grep -qF '^[' && kv_fail "fg: a key was echoed"
  echo "ok: stop and continue, round $round"
done

kv_keys Escape
kv_wait_gone "Line 1 "
rm -f "$WORK/modes.after"
kv_modes_restored
echo "ok: the end after a stop restores the terminal"
