# A terminal entry with a repeat capability (xterm-256color) inside tmux,
# which repeats only a plain ASCII character: the box lines of the menu must
# still show whole, every character in its place.
source "$(dirname "$0")/lib.sh" "$1"

mkdir -p "$WORK/bin"
cp "$KVEDIT" "$WORK/bin/kvedit"
cp "$SOURCE_DIR/tests/scenarios/program/menu/first_pass/ctl" "$WORK/bin/kvedit.ctl"
kv_start xterm-256color 80 25
kv_run "$WORK/bin/kvedit"
kv_wait "route.cfg"
sleep 0.2
want=$(sed -n '1,25p' "$SOURCE_DIR/tests/scenarios/program/menu/first_pass/screen" |
  sed 's/|$//; s/ *$//')
got=$(kv_screen | sed 's/ *$//')
[ "$got" = "$want" ] || kv_fail "the menu differs from its picture:
$(diff <(echo "$want") <(echo "$got"))"
kv_keys Escape
kv_wait_exit 0
echo "ok: repeated box characters show whole"
