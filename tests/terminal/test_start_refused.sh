# kvedit refuses to start where it cannot run, with one line on standard
# error naming the problem and the size it needs, status 1, and the terminal
# left as it was.
source "$(dirname "$0")/lib.sh" "$1"

NEED="kvedit needs a terminal of at least 80 x 24 (columns x rows)"

# Not a terminal: nothing at all goes to standard output.
set +e
"$KVEDIT" </dev/null >"$WORK/out" 2>"$WORK/err"
status=$?
set -e
[ "$status" = 1 ] || kv_fail "status $status with standard input not a terminal"
[ "$(cat "$WORK/err")" = "kvedit: standard input is not a terminal; $NEED" ] ||
  kv_fail "message: $(cat "$WORK/err")"
[ ! -s "$WORK/out" ] || kv_fail "bytes written to standard output"

# --help (or -h) and --version need no terminal. The help says how to name
# a file that starts with "-".
"$KVEDIT" --help </dev/null >"$WORK/out"
head -1 "$WORK/out" | grep -q '^Usage: kvedit' || kv_fail "--help: $(head -1 "$WORK/out")"
grep -qF 'given after "--"' "$WORK/out" || kv_fail "--help does not say how to name a file -x"
"$KVEDIT" -h </dev/null | cmp -s - "$WORK/out" || kv_fail "-h is not --help"
[ "$("$KVEDIT" --version </dev/null)" = "kvedit 1.12" ] || kv_fail "--version"

# refused COLS ROWS MESSAGE [TERM] [REDIRECT]: kvedit in a pane of that size.
refused() {
  local cols=$1 rows=$2 message=$3 term=${4:-xterm-256color} redirect=${5:-}
  kv_start "$term" "$cols" "$rows"
  kv_modes_before
  kv_run "$KVEDIT $redirect 2>$WORK/err"
  kv_wait_exit 1
  [ "$(cat "$WORK/err")" = "kvedit: $message" ] ||
    kv_fail "${cols}x$rows $term: message: $(cat "$WORK/err")"
  kv_modes_restored
  echo "ok: ${cols}x$rows $term $redirect: refused"
}

refused 79 25 "the terminal is 79 x 25; $NEED"
refused 80 23 "the terminal is 80 x 23; $NEED"
refused 40 10 "the terminal is 40 x 10; $NEED" tmux-256color
refused 80 25 "standard output is not a terminal; $NEED" xterm-256color ">$WORK/out"
[ ! -s "$WORK/out" ] || kv_fail "bytes written to a file as standard output"
refused 80 25 'the terminal type "no-such-terminal" is not known' no-such-terminal
# A terminal that cannot place its cursor cannot show the screen at all.
refused 80 25 'the terminal type "dumb" cannot place the cursor; kvedit needs a full-screen terminal' dumb

# A setting that is not a plain number within its range: refused before the
# screen is touched (nothing on standard output, the modes as they were).
for value in 1 100 1e9 0x100000 -5; do
  kv_start xterm-256color 80 25
  kv_modes_before
  kv_run "KVEDIT_MEMORY=$value $KVEDIT doc.cfg >$WORK/out 2>$WORK/err"
  kv_wait_exit 1
  [ "$(cat "$WORK/err")" = "kvedit: KVEDIT_MEMORY must be a whole number of bytes from 33792 to 536870912, not \"$value\"" ] ||
    kv_fail "KVEDIT_MEMORY=$value: message: $(cat "$WORK/err")"
  [ ! -s "$WORK/out" ] || kv_fail "KVEDIT_MEMORY=$value: the screen was touched"
  kv_modes_restored
  echo "ok: KVEDIT_MEMORY=$value refused"
done
# The smallest pool allowed edits a small document.
printf 'a\r\nb\r\nc\r\n' >"$WORK/doc.cfg"
kv_start xterm-256color 80 25
kv_run "KVEDIT_MEMORY=33792 $KVEDIT doc.cfg"
kv_wait "Edit: doc.cfg"
kv_keys Escape
kv_wait_exit 0
echo "ok: KVEDIT_MEMORY=33792 edits a 9-byte file"
