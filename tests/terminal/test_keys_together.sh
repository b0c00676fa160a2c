# Keys that reach the program together are all handled, in order: a word
# sent in one go, a line of Cyrillic, three Downs, a paste without bracketed
# paste (the keys as typed, a line end as Enter). Only the save question
# drops what was typed before it showed.
source "$(dirname "$0")/lib.sh" "$1"

# Longer than the window, so that no padding lines come into it.
{
  printf '; one\n; two\n; three\n; four\n'
  seq 5 30
} | kv_cp866 >"$WORK/doc.cfg"
cp "$WORK/doc.cfg" "$WORK/before"

kv_start tmux-256color 80 25
kv_run "$KVEDIT doc.cfg"
kv_wait "Edit: doc.cfg"

kv_keys -l "hello world"
kv_wait "hello world; one"
kv_keys Down Down Down Home
kv_wait "Line 4     Col 1 "
kv_keys -l "Привет, мир ёЖ"
kv_wait "Привет, мир ёЖ; four"
# tmux sends a buffer without the paste brackets unless told (-p); its line
# ends become CR, as typed Enter keys.
kv_keys End
kv_wait "Col 21"
tm set-buffer -b plain "
pasted one
pasted two"
tm paste-buffer -b plain
kv_wait "pasted two"
echo "ok: a word, three Downs, Cyrillic and a plain paste"

# F10 and an Enter in one go: the Enter was typed before the question
# showed and would have saved unseen; the question stays up.
kv_keys F10 Enter
kv_wait "You've made changes since the last save."
sleep 0.3
kv_screen | grep -qF "You've made changes" || kv_fail "the Enter typed ahead answered"
cmp -s "$WORK/doc.cfg" "$WORK/before" || kv_fail "saved by a key typed ahead"
echo "ok: the save question ignores the key typed before it"

kv_keys Enter  # " Save ", pressed once the question is there
kv_wait_exit 0
{
  printf 'hello world; one\n; two\n; three\nПривет, мир ёЖ; four\n'
  printf 'pasted one\npasted two\n'
  seq 5 30
} | kv_cp866 >"$WORK/expected"
cmp -s "$WORK/expected" "$WORK/doc.cfg" ||
  kv_fail "the saved file differs: $(diff <(iconv -f cp866 "$WORK/expected") <(iconv -f cp866 "$WORK/doc.cfg"))"
echo "ok: all of it in the saved file"
