# A file named on the command line: two arguments make one name, its letter
# case kept; type, save, and the program ends quietly with status 0, the
# file holding the change.
source "$(dirname "$0")/lib.sh" "$1"

mkdir -p "$WORK/docs"
printf '%s\n' '; links' 'Link 2:5020/1   ; босс' | kv_cp866 >"$WORK/docs/My Mail.CFG"

kv_start tmux-256color 80 25
kv_run_cleared "cd '$WORK/docs' && $KVEDIT My Mail.CFG"
kv_wait "Edit: My Mail.CFG"
kv_wait "Link 2:5020/1   ; босс"
kv_keys -l "x"
kv_wait "x; links"
kv_keys F10
kv_wait "You've made changes since the last save."
kv_keys Enter  # " Save "
kv_wait_exit

[ -z "$(kv_left_behind)" ] || kv_fail "something was left on the terminal"
[ "$STATUS" = 0 ] || kv_fail "exit status is not 0"

# The change and nothing else: the blank lines that fill the window are
# not written.
printf '%s\n' 'x; links' 'Link 2:5020/1   ; босс' | kv_cp866 >"$WORK/expected"
cmp -s "$WORK/expected" "$WORK/docs/My Mail.CFG" ||
  kv_fail "the saved file differs: $(od -c "$WORK/docs/My Mail.CFG" | head)"
[ ! -e "$WORK/docs/my mail.cfg" ] || kv_fail "a lower-case file appeared"
echo "ok"
