# Screens as the terminal shows them: every cell's character and colours
# must be those of the scenario picture of the same screen, under each
# colour mapping (16 colours; 8 with bold for the bright ones; monochrome).
# Pictures: the frame under the file menu (menu/first_pass), the editor with
# the help window over comments and text (editor/help_window), and the
# editor with its cursor once the window has closed (editor/help_closed).
source "$(dirname "$0")/lib.sh" "$1"

SCENARIOS="$SOURCE_DIR/tests/scenarios/program"
# A copy of the program, so that the menu case's control file lies beside it.
mkdir -p "$WORK/bin"
cp "$KVEDIT" "$WORK/bin/kvedit"
cp "$SCENARIOS/menu/first_pass/ctl" "$WORK/bin/kvedit.ctl"
cp "$SCENARIOS/editor/help_window/in" "$WORK/mail.cfg"

# compare CASE MODE: the pane against the case's picture, the cursor too
# (shown only when the picture has it on, and then in its place).
compare() {
  sleep 0.2  # the last cells of the screen just shown
  tm capture-pane -p -e -N >"$WORK/capture"
  python3 "$HERE/screen_check.py" "$2" "$SCENARIOS/$1/screen" \
    "$SCENARIOS/$1/attrs" <"$WORK/capture" || kv_fail "$1: the screen differs"
  local want got
  # A terminal that cannot hide its cursor (vt100) always shows it.
  tput -T "$TERM_NOW" civis >/dev/null 2>&1 || return 0
  want=$(awk '$1 == "@cursor" { print ($4 == "on") ? "on " $2 " " $3 : "off" }' \
    "$SCENARIOS/$1/screen")
  got=$(tm display -p '#{?cursor_flag,on #{e|+:#{cursor_y},1} #{e|+:#{cursor_x},1},off}')
  [ "$got" = "$want" ] || kv_fail "$1: the cursor is $got, not $want"
}

# shows MODE TERM [OPTION] [NAME=VALUE...]: both pictures on that terminal.
shows() {
  local mode=$1 term=$2 option=${3:-}
  shift 2
  [ $# -gt 0 ] && shift
  kv_start "$term" 80 25 "$@"
  TERM_NOW=$term
  kv_run "$WORK/bin/kvedit $option"
  kv_wait "route.cfg"
  compare menu/first_pass "$mode"
  kv_keys Escape
  kv_wait_exit 0
  kv_type clear
  kv_run "$WORK/bin/kvedit $option mail.cfg"
  kv_wait "Line 1 "
  kv_keys Down  # the keys of the case
  kv_wait "Line 2 "
  kv_keys F1
  kv_wait "Ok ]"
  compare editor/help_window "$mode"
  kv_keys Escape
  kv_wait_gone "Ok ]"
  compare editor/help_closed "$mode"
  kv_keys Escape
  kv_wait_exit 0
  echo "ok: $term $option $*: $mode"
}

# Terminals whose entries lack bce: tmux cannot report the colour of cells
# cleared by an erase, so the pictures are compared where every cell is sent.
shows 16 tmux-256color
shows 16 screen-256color
shows 8 tmux
shows 8 screen
shows mono vt100
shows mono tmux-256color --mono
shows mono tmux-256color "" NO_COLOR=1
