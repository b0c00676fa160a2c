# The screen is as large as the terminal: the menu on 80 x 24, 100 x 30 and
# 132 x 43 looks as its scenario cases draw it (the bars across the whole
# width, the box moved right by (columns - 80) / 2 and down by
# (rows - 25) / 2), and a pop-up over it moves the same way.
source "$(dirname "$0")/lib.sh" "$1"

MENU=program/menu
mkdir -p "$WORK/app"
cp "$KVEDIT" "$WORK/app/kvedit"  # the control file goes beside the program
cp "$SOURCE_DIR/tests/scenarios/$MENU/rows_24/ctl" "$WORK/app/kvedit.ctl"

# menu_at COLS ROWS CASE: the menu as it first waits, then Esc ends it.
menu_at() {
  kv_start tmux-256color "$1" "$2"
  kv_run "$WORK/app/kvedit"
  kv_wait "Free"
  kv_matches "$MENU/$3"
}

menu_at 80 24 rows_24
kv_keys Escape
kv_wait_exit 0
echo "ok: 80 x 24"

menu_at 100 30 size_100x30
kv_keys Escape
kv_wait_exit 0
echo "ok: 100 x 30"

menu_at 132 43 size_132x43
kv_keys F1
kv_wait "Ok ]"
kv_matches "$MENU/size_132x43_help"
kv_keys Escape
kv_matches "$MENU/size_132x43"
kv_keys Escape
kv_wait_exit 0
echo "ok: 132 x 43, the help window moved right"

