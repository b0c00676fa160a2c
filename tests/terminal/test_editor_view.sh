# The editor on terminals of 80 x 24, 100 x 30 and 132 x 43: the window as
# wide as the terminal (a long line shows more of itself), pop-ups moved
# right; the sideways view of a long line (its marks, the Col figure, typing
# past column 80, a search hit at column 150); a block in the marked colour,
# the F9 menu and the key bar.
source "$(dirname "$0")/lib.sh" "$1"

long=$(printf 'x%.0s' $(seq 1 140))HIT$(printf 'y%.0s' $(seq 1 20))
printf 'first line\n%s\nlast line\n' "$long" >"$WORK/doc.cfg"

for size in 80x24 100x30 132x43; do
  cols=${size%x*}
  rows=${size#*x}
  kv_start xterm-256color "$cols" "$rows"
  kv_run "$KVEDIT doc.cfg"
  kv_wait "Edit: doc.cfg"
  # The text window has rows - 2 rows and the terminal's width.
  line=$(kv_screen | sed -n 3p)
  [ "${#line}" -eq "$cols" ] || kv_fail "$size: the long line's row is ${#line} wide"
  shown=$(printf '%s' "$line" | tr -cd 'x' | wc -c)
  [ "$shown" -eq $((cols - 1)) ] || kv_fail "$size: $shown columns of the line shown"
  [ "${line: -1}" = "→" ] || kv_fail "$size: no long-line mark in the last column"
  kv_screen | sed -n "${rows}p" | grep -qF "3Mark   4Replac 5Copy   6Move   7Search 8Delete 9Menu" ||
    kv_fail "$size: the key bar lacks the editor's keys"
  # The help window moved right by (columns - 80) / 2.
  kv_keys F1
  kv_wait "[ Ok ]"
  col=$(kv_screen | grep -F " Help " | head -1 | python3 -c 'import sys; print(sys.stdin.read().index("╔"))')
  [ "$col" -eq $((13 + (cols - 80) / 2)) ] || kv_fail "$size: the help window at column $col"
  kv_keys Escape
  kv_wait_gone "[ Ok ]"
  kv_keys F10
  kv_wait_exit 0
done

# The sideways view at 80 x 25: End on the long line moves the window by
# half its width, every row with it; the Col figure is the display column.
kv_start xterm-256color 80 25
kv_run "$KVEDIT doc.cfg"
kv_wait "Edit: doc.cfg"
kv_keys Down End
kv_wait "Col 164"
kv_screen | sed -n 2p | grep -q '^←' || kv_fail "no left mark on the first line"
kv_screen | sed -n 3p | grep -qF "yyyyyyyyyyyyyyyyyyyy" || kv_fail "the line's end is not in view"
# Typed past column 80, the text stays in view and the file gets it.
kv_keys -l "Z"
kv_wait "Col 165"
kv_screen | sed -n 3p | grep -qF "yyyyZ" || kv_fail "the typed character is not shown"
# A search hit at column 141: the view shows it, the cursor on it.
kv_keys Home Up
kv_wait "Col 1 "
kv_keys F7
kv_wait "Search for the string"
kv_keys -l "hit"
kv_keys Enter
kv_wait "Col 141"
kv_screen | sed -n 3p | grep -qF "HITyyy" || kv_fail "the search hit is not in view"
# A block in the marked colour (black on light grey: SGR 30 and 47).
kv_keys Home Up F3 Down
sleep 0.3
tm capture-pane -p -e | sed -n 2p | grep -qE $'\e\\[([0-9;]*;)?47(;[0-9;]*)?m' ||
  kv_fail "no marked colour on the first line"
kv_keys Escape
# The F9 menu lists every command; Enter on "Go to line" asks for one.
kv_keys F9
kv_wait " Commands "
kv_screen | grep -qF "Search again                  Shift+F7" || kv_fail "the menu lacks Shift+F7"
kv_keys Down Down Down Down Down Down Down Enter
kv_wait "Line number, or line:column"
kv_keys -l "3"
kv_keys Enter
kv_wait "Line 3 "
kv_keys F10
kv_wait "You've made changes since the last save."
kv_keys Enter
kv_wait_exit 0
grep -qF "yyyyyyyyyyyyyyyyyyyyZ" "$WORK/doc.cfg" || kv_fail "the typed character was not saved"
echo "ok"
