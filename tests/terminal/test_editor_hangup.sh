# The editor told to end with changes not saved (SIGHUP, SIGTERM, the
# terminal gone): it leaves NAME.save beside the document, the line being
# typed included, the document itself untouched, and the terminal restored.
# Nothing is written when nothing changed.
source "$(dirname "$0")/lib.sh" "$1"

type_text() {
  kv_keys -l "$1"
  kv_wait "$2"
}
document() { printf '%s\n' "; links" "Link 2:5020/1   ; босс" | kv_cp866 >"$WORK/$1"; }
# The copy, as a save would write it: line 1 changed, line 2 as typed in
# the field, and not the blank lines that fill the window.
expected() {
  printf '%s\n' "x; links" "yLink 2:5020/1   ; босс" | kv_cp866 >"$WORK/expected"
}

# edit_then SIGNAL NAME: changes NAME (one line stored, one being typed),
# then sends SIGNAL; the copy and the terminal are checked.
edit_then() {
  local signal=$1 name=$2
  document "$name"
  cp "$WORK/$name" "$WORK/$name.orig"
  kv_start xterm-256color 80 25
  kv_modes_before
  kv_run_pid "$KVEDIT $name"
  kv_wait "Edit: $name"
  type_text "x" "x; links"
  kv_keys Down
  kv_wait "Line 2 "
  kv_keys Home
  kv_wait "Col 1 "
  type_text "y" "yLink 2:5020/1"
  kill "-$signal" "$(kv_pid)"
  kv_wait_exit 0
  kv_modes_restored
  expected
  [ -f "$WORK/$name.save" ] || kv_fail "$signal: no $name.save"
  cmp -s "$WORK/expected" "$WORK/$name.save" ||
    kv_fail "$signal: the copy differs: $(od -c "$WORK/$name.save" | head)"
  cmp -s "$WORK/$name.orig" "$WORK/$name" || kv_fail "$signal: the document changed"
  kv_screen | grep -qF "unsaved changes were written to $name.save" ||
    kv_fail "$signal: the user is not told where the copy is"
  echo "ok: $signal with changes leaves $name.save"
}

edit_then HUP mail.cfg
edit_then TERM areas.cfg

# A second hang-up never writes over the first copy.
document mail.cfg
kv_start xterm-256color 80 25
kv_run_pid "$KVEDIT mail.cfg"
kv_wait "Edit: mail.cfg"
type_text "x" "x; links"
kill -HUP "$(kv_pid)"
kv_wait_exit 0
[ -f "$WORK/mail.cfg.save.1" ] || kv_fail "no mail.cfg.save.1 beside the first copy"
cmp -s "$WORK/expected" "$WORK/mail.cfg.save" || kv_fail "the first copy was changed"
echo "ok: a second copy is mail.cfg.save.1"

# Nothing changed (a character typed and taken back): no copy.
document quiet.cfg
kv_start xterm-256color 80 25
kv_run_pid "$KVEDIT quiet.cfg"
kv_wait "Edit: quiet.cfg"
type_text "x" "x; links"
kv_keys BSpace
kv_wait "Col 1 "
kill -HUP "$(kv_pid)"
kv_wait_exit 0
ls "$WORK" | grep -q '^quiet.cfg.save' && kv_fail "a copy of an unchanged document"
echo "ok: no copy when nothing changed"

# The terminal goes away.
document gone.cfg
kv_start xterm-256color 80 25
kv_run_pid "$KVEDIT gone.cfg"
kv_wait "Edit: gone.cfg"
type_text "x" "x; links"
kv_terminal_gone "$(kv_pid)" "kvedit went on without its terminal"
[ -f "$WORK/gone.cfg.save" ] || kv_fail "no gone.cfg.save after the terminal went away"
head -c 10 "$WORK/gone.cfg.save" | grep -q "^x; links" || kv_fail "gone.cfg.save lacks the change"
echo "ok: the terminal gone leaves gone.cfg.save"
