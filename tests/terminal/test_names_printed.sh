# Text from outside printed on the normal screen after the end (the name of
# an emergency copy, an unknown TERM) never reaches the terminal raw: its
# control characters show escaped, and the terminal's title and clipboard
# stay as they were. The bytes are read as the pane received them.
source "$(dirname "$0")/lib.sh" "$1"

# raw_after MARK: the bytes the pane got from the last MARK to the shell's
# status line.
raw_after() { python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); d = d[d.rfind(sys.argv[2].encode()):]; sys.stdout.buffer.write(d[:d.find(b"EXIT:")])' "$WORK/raw" "$1"; }
no_controls() {
  if raw_after "$1" | tr -d '\r\n' | LC_ALL=C grep -qP '[\x00-\x1f\x7f\x80-\x9f]|\xc2[\x80-\x9f]'; then
    kv_fail "$2: a control character reached the terminal: $(raw_after "$1" | od -c | head -20)"
  fi
}

title=$(printf 'a\e]2;owned\a\x9b31m\xc2\x9b32m.cfg')
clip=$(printf 'c\e]52;c;aGk=\a.cfg')
for name in "$title" "$clip"; do
  printf 'first line\r\n' >"$WORK/$name"
  kv_start xterm-256color 80 25
  tm pipe-pane -o "cat >>$WORK/raw"
  before=$(kv_flag pane_title)
  # The name is in place before the shell reads it.
  printf '%s' "$name" >"$WORK/name"
  kv_run_pid "$KVEDIT \"\$(cat name)\""
  kv_wait "Line 1 "
  kv_keys -l Z
  kv_wait "Zfirst line"
  kill -TERM "$(kv_pid)"
  kv_wait_exit 0
  kv_wait "unsaved changes were written to"
  sleep 0.2
  [ "$(kv_flag pane_title)" = "$before" ] || kv_fail "the name set the title"
  no_controls "unsaved changes" "the copy's name"
  case $name in
    a*) kv_screen | grep -qF 'written to a\e]2;owned\a\x9b31m\u009b32m.cfg.save' ||
          kv_fail "the name is not shown escaped" ;;
    c*) kv_screen | grep -qF 'written to c\e]52;c;aGk=\a.cfg.save' ||
          kv_fail "the name is not shown escaped" ;;
  esac
  echo "ok: the copy's name is printed escaped"
  tm pipe-pane
done

# An unknown TERM with a title sequence in it.
kv_start xterm-256color 80 25
tm pipe-pane -o "cat >>$WORK/raw"
before=$(kv_flag pane_title)
kv_run "TERM=\$(printf 'x\\e]2;owned\\a') $KVEDIT"
kv_wait_exit 1
[ "$(kv_flag pane_title)" = "$before" ] || kv_fail "TERM set the title"
kv_screen | grep -qF 'the terminal type "x\e]2;owned\a" is not known' ||
  kv_fail "TERM is not shown escaped"
no_controls "is not known" "TERM"
echo "ok: an unknown TERM is printed escaped"
