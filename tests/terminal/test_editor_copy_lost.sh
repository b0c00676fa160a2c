# The editor told to end with changes that no emergency copy can hold (the
# document's folder gone, no home and no temporary folder to fall back on):
# the user is told once the terminal is back, and the status is 1.
source "$(dirname "$0")/lib.sh" "$1"

mkdir "$WORK/gone"
printf 'line one\r\n' >"$WORK/gone/mail.cfg"
kv_start xterm-256color 80 25 HOME="$WORK/no-home" TMPDIR="$WORK/no-tmp"
kv_run_pid "$KVEDIT gone/mail.cfg"
kv_wait "Edit: gone/mail.cfg"
kv_keys -l "x"
kv_wait "xline one"
rm -rf "$WORK/gone"
kill -TERM "$(kv_pid)"
kv_wait_exit 1
kv_screen | grep -qF "unsaved changes to gone/mail.cfg were lost: no copy could be written" ||
  kv_fail "the lost changes are not told"
ls -A "$WORK" | grep -q '\.save' && kv_fail "a copy was written somewhere"
echo "ok: changes no copy could hold are told, status 1"
