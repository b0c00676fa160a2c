# A document this user cannot save is told so when it is opened, and a save
# that fails names the cause in the system's words: run as user nobody on
# a file in a folder nobody may not write (the tests run as root, whom no
# permission bit stops).
source "$(dirname "$0")/lib.sh" "$1"
command -v setpriv >/dev/null || { echo "ok: skipped, no setpriv"; exit 0; }
[ "$(id -u)" = 0 ] || { echo "ok: skipped, not root"; exit 0; }

mkdir "$WORK/locked"
printf 'key = 1\n' >"$WORK/locked/doc.cfg"
chmod 0644 "$WORK/locked/doc.cfg"
chmod 0755 "$WORK/locked"
chmod 0755 "$WORK"
nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)

kv_start xterm-256color 80 25
kv_run "${nobody[*]} env HOME=$WORK/locked TMPDIR=$WORK/locked $KVEDIT locked/doc.cfg"
kv_wait "Read-only for you: doc.cfg can't be saved here"
kv_keys End
kv_keys -l "x"
kv_keys C-s
kv_wait "Can't save the file"
kv_wait "permission denied"
kv_screen | grep -qF "Save again   Save as   Continue" || kv_fail "no choices after the failure"
kv_keys Escape
kv_keys F10
kv_wait "You've made changes since the last save."
kv_keys Right Enter
kv_wait_exit 0
[ "$(cat "$WORK/locked/doc.cfg")" = "key = 1" ] || kv_fail "the file changed"
echo "ok"
