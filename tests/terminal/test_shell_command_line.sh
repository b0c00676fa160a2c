# The command line as a person types it: a name with a blank (quoted, one
# argument) opens that file, its letter case kept; a bad argument is refused
# on standard error before the screen is touched; several files are edited
# in turn; a file not there yet is made by the first save, with the mode
# the umask gives and LF ends; a missing folder is told at once.
source "$(dirname "$0")/lib.sh" "$1"

mkdir -p "$WORK/docs"
printf '%s\n' '; links' 'Link 2:5020/1   ; босс' | kv_cp866 >"$WORK/docs/My Mail.CFG"

kv_start tmux-256color 80 25
kv_run_cleared "cd '$WORK/docs' && $KVEDIT 'My Mail.CFG'"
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
[ "$(ls "$WORK/docs")" = "My Mail.CFG" ] || kv_fail "other files: $(ls "$WORK/docs")"
echo "ok: one quoted name"

# A bad argument: its line on the terminal and nothing else (the screen was
# never taken, the modes are as they were), status 1, no file made.
refused() {
  local args=$1 line=$2
  kv_modes_before
  kv_run_cleared "$KVEDIT $args"
  kv_wait_exit 1
  [ "$(kv_left_behind)" = "kvedit: $line" ] ||
    kv_fail "$args: left behind: $(kv_left_behind)"
  kv_modes_restored
  [ "$(ls "$WORK/docs")" = "My Mail.CFG" ] || kv_fail "$args: made $(ls "$WORK/docs")"
  echo "ok: $args refused"
}
refused "--bogus" 'unknown option "--bogus": see kvedit --help'
refused "-x a.cfg" 'unknown option "-x": see kvedit --help'
refused "a.cfg --bogus" 'unknown option "--bogus": see kvedit --help'
refused "+0 a.cfg" 'unknown option "+0" (a place: +LINE or +LINE:COLUMN): see kvedit --help'
refused "a.cfg +12" '"+12" is not followed by a file: see kvedit --help'
# Standard output stays empty: the line goes to standard error alone.
kv_run_cleared "$KVEDIT --bogus >$WORK/out 2>$WORK/err"
kv_wait_exit 1
[ ! -s "$WORK/out" ] || kv_fail "bytes on standard output: $(od -c "$WORK/out" | head -3)"
[ "$(cat "$WORK/err")" = 'kvedit: unknown option "--bogus": see kvedit --help' ] ||
  kv_fail "standard error: $(cat "$WORK/err")"

# Two files in turn: leaving the first opens the second, leaving that ends.
printf 'first\r\n' >"$WORK/a.cfg"
printf 'second\r\n' >"$WORK/b.cfg"
kv_start tmux-256color 80 25
kv_run_cleared "$KVEDIT a.cfg +1:4 b.cfg"
kv_wait "Edit: a.cfg"
kv_wait "first"
kv_keys F10  # unchanged: leaves at once
kv_wait "Edit: b.cfg"
kv_wait "Col 4"
kv_keys -l "X"
kv_wait "secXond"
kv_keys F10
kv_wait "You've made changes since the last save."
kv_keys Enter  # " Save "
kv_wait_exit 0
[ -z "$(kv_left_behind)" ] || kv_fail "left on the terminal: $(kv_left_behind)"
[ "$(cat "$WORK/a.cfg")" = $'first\r' ] || kv_fail "a.cfg changed"
[ "$(cat "$WORK/b.cfg")" = $'secXond\r' ] || kv_fail "b.cfg: $(od -c "$WORK/b.cfg")"
echo "ok: two files in turn"

# A new file: said so, made by the first save with the umask's mode and
# LF ends; a second save finds it there and replaces it as any file.
kv_run_cleared "(umask 027; exec $KVEDIT new.cfg)"
kv_wait "Edit: new.cfg"
kv_wait "New file: new.cfg"
[ ! -e "$WORK/new.cfg" ] || kv_fail "the file was made before any save"
kv_keys -l "; made here"
kv_wait_gone "New file"
kv_keys Enter
kv_keys -l "Link 2:5020/1"
kv_keys C-s
kv_wait "Saved new.cfg: 2 lines"
[ "$(stat -c %a "$WORK/new.cfg")" = 640 ] ||
  kv_fail "new.cfg has mode $(stat -c %a "$WORK/new.cfg"), not 640"
printf '; made here\nLink 2:5020/1\n' | cmp -s - "$WORK/new.cfg" ||
  kv_fail "new.cfg: $(od -c "$WORK/new.cfg" | head)"
kv_keys -l "0"
kv_keys C-s
kv_wait "Saved new.cfg: 2 lines"
printf '; made here\nLink 2:5020/10\n' | cmp -s - "$WORK/new.cfg" ||
  kv_fail "new.cfg after the second save: $(od -c "$WORK/new.cfg" | head)"
kv_keys F10
kv_wait_exit 0
[ "$(ls -A "$WORK" | grep -c 'new\.cfg')" = 1 ] ||
  kv_fail "more than the file: $(ls -A "$WORK")"
echo "ok: a new file"

# A file whose folder does not exist: the notice, nothing made, and the
# program ends when it is dismissed.
kv_run_cleared "$KVEDIT nodir/x.cfg"
kv_wait "The folder of"
kv_wait "nodir/x.cfg"
kv_wait "does not exist"
kv_keys Enter
kv_wait_exit 0
[ -z "$(kv_left_behind)" ] || kv_fail "left on the terminal: $(kv_left_behind)"
[ ! -e "$WORK/nodir" ] || kv_fail "the folder was made"
echo "ok: a missing folder"
