# A resized terminal: one smaller than the screen shows a one-line notice
# and the program goes on; a larger one shows the whole screen at the top
# left and the desktop's blue around it; back at 80 x 25 the screen is
# repainted in full.
source "$(dirname "$0")/lib.sh" "$1"

CASE="$SOURCE_DIR/tests/scenarios/program/editor/help_window"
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

# too_small: the notice alone on the first row, the cursor hidden.
too_small() {
  sleep 0.2
  kv_screen | python3 -c '
import sys
lines = sys.stdin.read().rstrip("\n").split("\n")
want = "Terminal too small: 80 x 25 needed"[:len(lines[0])]
sys.exit(lines[0].rstrip() != want or any(l.strip() for l in lines[1:]))' ||
    kv_fail "no notice at $(kv_flag window_width)x$(kv_flag window_height)"
  [ "$(kv_flag cursor_flag)" = 0 ] || kv_fail "the cursor shows over the notice"
}
for size in "60 20" "40 10" "80 24" "79 25" "20 3"; do
  resize $size
  too_small
done
echo "ok: a terminal too small shows the notice"

resize 100 30
compare 25 80
# Past column 80 and below row 25 the desktop's blue, blanks only.
tm capture-pane -p -e -N | python3 -c '
import sys
sys.path.insert(0, sys.argv[1])
from screen_check import parse_capture
rows = parse_capture(sys.stdin.read())[:30]
bad = [(r + 1, c + 1) for r, row in enumerate(rows) for c, (ch, look) in enumerate(row)
       if (r >= 25 or c >= 80) and (ch != " " or look["bg"] != 4)]
missing = len(rows) < 30 or any(len(row) < 100 for row in rows)
sys.exit(bool(bad) or missing)' "$HERE" || kv_fail "not blue outside the 80 x 25 screen"
echo "ok: blue around the screen"
resize 80 25
compare
echo "ok: back at 80 x 25: the screen as it was"

# The program still takes keys: the help window closes, the editor ends.
kv_keys Escape
kv_wait_gone "Ok ]"
kv_keys Escape
kv_wait_exit 0
echo "ok: keys after resizing"
