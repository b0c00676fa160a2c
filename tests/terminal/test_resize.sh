# The screen follows every resize of the terminal from 80 x 24 on: the menu
# lays itself out again at the new size and back, a pop-up open during a
# resize stays where it is until it closes, and a terminal below 80 x 24
# shows a one-line notice until it fits again, the program going on.
source "$(dirname "$0")/lib.sh" "$1"

MENU=program/menu
mkdir -p "$WORK/app"
cp "$KVEDIT" "$WORK/app/kvedit"  # the control file goes beside the program
cp "$SOURCE_DIR/tests/scenarios/$MENU/resize_120x40/ctl" "$WORK/app/kvedit.ctl"

# notice TEXT: the notice alone on the first row, the cursor hidden.
notice() {
  local i
  for ((i = 0; i < 40; i++)); do
    kv_screen | python3 -c '
import sys
want = sys.argv[1]
lines = sys.stdin.read().rstrip("\n").split("\n")
sys.exit(lines[0].rstrip() != want[:len(lines[0])] or any(l.strip() for l in lines[1:]))' "$1" &&
      [ "$(kv_flag cursor_flag)" = 0 ] && return 0
    sleep 0.05
  done
  kv_fail "no notice \"$1\" at $(kv_flag window_width)x$(kv_flag window_height)"
}

kv_start tmux-256color 80 25
kv_run "$WORK/app/kvedit"
kv_wait "Free"
kv_keys Down
kv_matches "$MENU/f1_help_closed"

kv_resize 120 40
kv_matches "$MENU/resize_120x40"
kv_keys F1
kv_matches "$MENU/resize_120x40_help"
echo "ok: the menu laid out at 120 x 40, the help moved right"

# Back to 80 x 25 with the help open: it keeps its place, so the screen does
# not fit until it closes; then the menu is the one of 80 x 25.
kv_resize 80 25
notice "Terminal too small: 120 x 40 needed"
kv_keys Escape
kv_matches "$MENU/f1_help_closed"
echo "ok: back at 80 x 25 once the help closed"

for size in "60 20" "79 25" "80 23" "20 3"; do
  kv_resize $size
  notice "Terminal too small: 80 x 24 needed"
done
echo "ok: a terminal below 80 x 24 shows the notice"
kv_keys Down  # taken meanwhile: the bar on the third entry
kv_resize 80 25
kv_matches "$MENU/resize_too_small"
echo "ok: keys taken while too small, the screen back when it fits"

kv_keys Escape
kv_wait_exit 0
echo "ok: keys after resizing"
