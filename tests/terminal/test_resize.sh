# A resized terminal: a smaller one shows the part of the screen that fits
# and the program goes on; a larger one shows the whole screen at the top
# left; back at 80 x 25 the screen is repainted in full.
source "$(dirname "$0")/lib.sh" "$1"

CASE="$SOURCE_DIR/tests/scenarios/editor/help_window"
cp "$CASE/in" "$WORK/mail.cfg"

# compare ROWS COLS: the top-left part of the pane against the picture.
compare() {
  sleep 0.2
  tm capture-pane -p -e -N >"$WORK/capture"
  python3 "$HERE/screen_check.py" 16 "$CASE/screen" "$CASE/attrs" "$@" \
    <"$WORK/capture" || kv_fail "at $(kv_flag window_width)x$(kv_flag window_height)"
}
resize() {
  tm resize-window -x "$1" -y "$2"
  kv_wait_size "$1x$2"
}
kv_wait_size() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(kv_flag pane_width)x$(kv_flag pane_height)" = "$1" ] && return 0
    sleep 0.05
  done
  kv_fail "the pane never became $1"
}

kv_start tmux-256color 80 25
kv_run "$KVEDIT mail.cfg"
kv_wait "Line 1 "
kv_keys Down
kv_wait "Line 2 "
kv_keys F1
kv_wait "Ok ]"
compare

resize 60 20
compare 20 60
resize 40 10
compare 10 40
resize 100 30
compare 25 80
# Beyond the screen the terminal stays blank.
kv_screen | python3 -c '
import sys
lines = sys.stdin.read().split("\n")
sys.exit(any(l[80:].strip() for l in lines[:25]) or any(l.strip() for l in lines[25:]))' ||
  kv_fail "text outside the 80 x 25 screen"
resize 80 25
compare
echo "ok: smaller, larger and back: the screen as it should be"

# The program still takes keys: the help window closes, the editor ends.
kv_keys Escape
kv_wait_gone "Ok ]"
kv_keys Escape
kv_wait_exit 0
echo "ok: keys after resizing"
