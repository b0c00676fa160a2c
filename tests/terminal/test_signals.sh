# Every signal whose default would end the program ends it as SIGTERM does:
# the terminal's modes back, the alternate screen and the keypad mode left,
# the edit kept in NAME.save, status 0.
source "$(dirname "$0")/lib.sh" "$1"

for sig in QUIT USR1 USR2 ALRM PIPE XCPU VTALRM PROF IO PWR RTMIN; do
  printf 'first line\r\nsecond line\r\n' >"$WORK/doc.cfg"
  rm -f "$WORK"/doc.cfg.save*
  kv_start xterm-256color 80 25
  kv_modes_before
  # In the foreground, as a person starts it: a background job would start
  # with SIGQUIT ignored, and an ignored signal stays ignored.
  kv_run_pid "$KVEDIT doc.cfg"
  kv_wait "Line 1 "
  [ "$(kv_flag alternate_on)" = 1 ] || kv_fail "not in the alternate screen"
  kv_keys -l "Z"
  kv_wait "Zfirst line"
  kill "-$sig" "$(kv_pid)"
  kv_wait_exit 0
  kv_modes_restored
  grep -q "Zfirst line" "$WORK/doc.cfg.save" || kv_fail "SIG$sig: no copy with the change"
  kv_screen | grep -qF "unsaved changes were written to doc.cfg.save" ||
    kv_fail "SIG$sig: the user is not told where the copy is"
  echo "ok: SIG$sig: terminal restored, doc.cfg.save written"
done

# A signal the program was started with ignored stays ignored.
printf 'first line\r\n' >"$WORK/doc.cfg"
rm -f "$WORK"/doc.cfg.save*
kv_start xterm-256color 80 25
kv_type "bash -c 'trap \"\" USR1; echo \$\$ >$WORK/pid; exec $KVEDIT doc.cfg'"
kv_wait "Line 1 "
kill -USR1 "$(kv_pid)"
kv_keys -l Z
kv_wait "Zfirst line"
kill -0 "$(kv_pid)" || kv_fail "an ignored SIGUSR1 ended the program"
# Ended here, not by the test's end: its copy is written while WORK is there.
kill -TERM "$(kv_pid)"
kv_wait "unsaved changes were written to doc.cfg.save"
grep -q "Zfirst line" "$WORK/doc.cfg.save" || kv_fail "no copy after SIGTERM"
echo "ok: an ignored SIGUSR1 stays ignored"
