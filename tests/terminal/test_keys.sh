# Key decoding as a person's terminal delivers it: every key of the key
# reader's table through --keys, which shows the code pair the key reader
# reports, under several TERM settings; then a bracketed paste.
source "$(dirname "$0")/lib.sh" "$1"

# tmux key name, then the code and the character the key reader reports.
KEYS=(
  F1 59 0 F2 60 0 F3 61 0 F4 62 0 F5 63 0 F6 64 0 F7 65 0 F8 66 0
  F9 67 0 F10 68 0 F11 133 0 F12 134 0
  Home 71 0 Up 72 0 PPage 73 0 Left 75 0 Right 77 0 End 79 0 Down 80 0
  NPage 81 0 IC 82 0 DC 83 0 C-Home 119 0 C-End 117 0 S-IC 1082 0
  M-BSpace 14 0 M-p 25 0 M-y 21 0 Escape 27 0
  BSpace 8 0 Tab 9 0 Enter 13 0 C-u 21 0 C-y 25 0 a 0 97 0 0 48 C-b 0 2
)
# Typed as UTF-8: Cyrillic letters and a box-drawing line.
TEXT=(Ж 0 134 я 0 239 ё 0 241 ═ 0 205)

n=0
expect() {
  n=$((n + 1))
  kv_wait "$(printf '%5d  code %4d  ch %3d' "$n" "$2" "$3")" ||
    kv_fail "$1 did not give code $2 ch $3"
}

# A paste arrives at once: each character as typed, a line end (LF, CR,
# CR LF) as Enter.
paste_checks() {
  tm set-buffer -b kv "Ab
Жz"
  tm paste-buffer -p -b kv
  expect "pasted A" 0 65
  expect "pasted b" 0 98
  expect "pasted line end" 13 0
  expect "pasted Ж" 0 134
  expect "pasted z" 0 122
  tm set-buffer -b kv "$(printf 'x\r\ny')"
  tm paste-buffer -p -r -b kv
  expect "pasted x" 0 120
  expect "pasted CR LF" 13 0
  expect "pasted y" 0 121
  # A character that code page 866 lacks is skipped (with a beep).
  tm set-buffer -b kv "€q"
  tm paste-buffer -p -b kv
  expect "pasted q after €" 0 113
}

for term in xterm-256color tmux-256color screen-256color rxvt linux; do
  kv_start "$term" 80 25
  kv_run "$KVEDIT --keys"
  kv_wait "Press F10 twice to end"
  n=0
  for ((i = 0; i < ${#KEYS[@]}; i += 3)); do
    kv_keys "${KEYS[i]}"
    expect "${KEYS[i]} ($term)" "${KEYS[i + 1]}" "${KEYS[i + 2]}"
  done
  for ((i = 0; i < ${#TEXT[@]}; i += 3)); do
    kv_keys -l "${TEXT[i]}"
    expect "${TEXT[i]} ($term)" "${TEXT[i + 1]}" "${TEXT[i + 2]}"
  done
  # Typed, a character that code page 866 lacks gives a beep and no key.
  [ "$(kv_flag window_bell_flag)" = 0 ] || kv_fail "a beep before the €"
  kv_keys -l "€"
  sleep 0.1
  kv_keys b
  expect "b after €" 0 98
  [ "$(kv_flag window_bell_flag)" = 1 ] || kv_fail "no beep for the €"
  # The Linux console has no bracketed paste mode.
  [ "$term" = linux ] || paste_checks
  kv_keys F10
  kv_wait "Press F10 again to end"
  kv_keys F10
  kv_wait_exit 0
  echo "ok: $term"
done
