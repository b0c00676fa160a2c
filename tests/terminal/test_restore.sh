# The terminal is restored on every way out: the normal end, a request to
# end (SIGTERM, SIGHUP, SIGINT), a crash, and the terminal going away.
source "$(dirname "$0")/lib.sh" "$1"

# ends_with HOW STATUS: kvedit --keys started, ended by HOW, then checked.
# The modes are read by the shell that started kvedit, at once, before the
# interactive shell could put anything back.
ends_with() {
  local how=$1 status=$2
  kv_start xterm-256color 80 25
  kv_modes_before
  kv_run "bash -c '$KVEDIT --keys </dev/tty & echo \$! >$WORK/pid; wait \$!; s=\$?; stty -a >$WORK/modes.after; exit \$s'"
  kv_wait "Press F10 twice to end"
  [ "$(kv_flag alternate_on)" = 1 ] || kv_fail "not in the alternate screen"
  kv_keys Up
  kv_wait "code   72"
  case $how in
    F10) kv_keys F10 && kv_wait "again" && kv_keys F10 ;;
    *) kill "-$how" "$(kv_pid)" ;;
  esac
  kv_wait_exit "$status"
  kv_modes_restored
  echo "ok: ended by $how, status $status, terminal restored"
}

ends_with F10 0
ends_with TERM 0
ends_with HUP 0
ends_with INT 0
# A crash dies of its signal (with the default action), terminal restored.
ends_with SEGV 139
ends_with ABRT 134
ends_with BUS 135

# The terminal goes away: the program ends on its own.
kv_start xterm-256color 80 25
kv_run_pid "$KVEDIT --keys"
kv_wait "Press F10 twice to end"
kv_terminal_gone "$(kv_pid)" "kvedit went on after its terminal had gone"
echo "ok: ended when the terminal went away"

# SIGTERM and SIGHUP while editing with changes: the editor writes its
# emergency copy beside the file, the file stays as it was, the terminal is
# restored and the status is 0.
for sig in TERM HUP; do
  printf 'first line\r\nsecond line\r\n' >"$WORK/doc.cfg"
  rm -f "$WORK"/doc.cfg.save*
  kv_start xterm-256color 80 25
  kv_modes_before
  kv_run "bash -c '$KVEDIT doc.cfg </dev/tty & echo \$! >$WORK/pid; wait \$!; s=\$?; stty -a >$WORK/modes.after; exit \$s'"
  kv_wait "Line 1 "
  kv_keys -l "Z"
  kv_wait "Zfirst line"
  kill "-$sig" "$(kv_pid)"
  kv_wait_exit 0
  kv_modes_restored
  [ "$(cat "$WORK/doc.cfg")" = "$(printf 'first line\r\nsecond line\r\n')" ] ||
    kv_fail "the file was changed"
  grep -q "Zfirst line" "$WORK/doc.cfg.save" ||
    kv_fail "no emergency copy with the change"
  echo "ok: SIG$sig while editing: emergency copy, terminal restored"
done
