# The editor on a real terminal: Cyrillic typed in UTF-8 is saved as code
# page 866; Ctrl+End, Ctrl+Home, Ctrl+Y with Shift+Ins, and Alt+Backspace
# do what the key summary says.
source "$(dirname "$0")/lib.sh" "$1"


# press KEY TEXT: one key, then wait until the screen shows TEXT.
press() {
  kv_keys "$1"
  kv_wait "$2"
}
type_text() {
  kv_keys -l "$1"
  kv_wait "$2"
}

for term in xterm-256color tmux-256color; do
  {
    echo "; links"
    echo "Link 2:5020/1"
    for i in $(seq 3 30); do echo "Area ECHO.$i"; done
  } | kv_cp866 >"$WORK/doc.cfg"

  kv_start "$term" 80 25
  kv_run "$KVEDIT doc.cfg"
  kv_wait "Edit: doc.cfg"
  type_text "Жёя" "Жёя; links"
  press C-End "Line 30 "
  kv_screen | grep -q "^Area ECHO.30 *$" || kv_fail "Ctrl+End: line 30 not shown"
  press C-Home "Line 1 "
  kv_screen | head -2 | grep -q "^Жёя; links" || kv_fail "Ctrl+Home: line 1 not on top"
  press Down "Line 2 "
  press C-y "Line 2 "
  kv_screen | sed -n 3p | grep -q "^Area ECHO.3 *$" || kv_fail "Ctrl+Y: line 3 did not move up"
  press Down "Line 3 "
  press S-IC "Link 2:5020/1"
  # Shift+Ins again: the same line once more, the cursor stays on row 4.
  kv_keys S-IC
  for ((i = 0; i < 100; i++)); do
    [ "$(kv_screen | grep -c '^Link 2:5020/1')" = 2 ] && break
    sleep 0.05
  done
  [ "$(kv_screen | grep -c '^Link 2:5020/1')" = 2 ] || kv_fail "Shift+Ins twice"
  # Alt+Backspace brings the line back as it was when the field took it.
  press Down "Line 4 "
  press Down "Line 5 "
  press End "Col 12"
  type_text "zz" "Area ECHO.4zz"
  press M-BSpace "Col 1 "
  kv_screen | sed -n 6p | grep -q "^Area ECHO.4 *$" || kv_fail "Alt+Backspace did not restore the line"
  press F10 "You've made changes since the last save."
  kv_keys Enter  # " Save "
  kv_wait_exit 0

  {
    echo "Жёя; links"
    echo "Area ECHO.3"
    echo "Link 2:5020/1"
    echo "Link 2:5020/1"
    for i in $(seq 4 30); do echo "Area ECHO.$i"; done
  } | kv_cp866 >"$WORK/expected"
  cmp -s "$WORK/expected" "$WORK/doc.cfg" ||
    kv_fail "$term: the saved file differs: $(diff <(iconv -f cp866 "$WORK/expected") <(iconv -f cp866 "$WORK/doc.cfg"))"
  echo "ok: $term"
done
