# Key decoding as a person's terminal delivers it: every key of the key
# reader's table through --keys, which shows the code pair the key reader
# reports, under several TERM settings; then a bracketed paste. Then what
# only a real terminal shows: replies and reports sent into the pane leave a
# document untouched, mouse and focus reporting are turned off, a paste
# without its end marker ends in the quiet, and a large paste arrives whole.
source "$(dirname "$0")/lib.sh" "$1"

# tmux key name, then the code and the character the key reader reports.
KEYS=(
  F1 59 0 F2 60 0 F3 61 0 F4 62 0 F5 63 0 F6 64 0 F7 65 0 F8 66 0
  F9 67 0 F10 68 0 F11 133 0 F12 134 0
  Home 71 0 Up 72 0 PPage 73 0 Left 75 0 Right 77 0 End 79 0 Down 80 0
  NPage 81 0 IC 82 0 DC 83 0 C-Home 119 0 C-End 117 0 S-IC 1082 0
  M-BSpace 14 0 M-p 25 0 M-y 21 0 Escape 27 0
  BSpace 8 0 Tab 9 0 Enter 13 0 C-u 21 0 C-y 25 0 a 0 97 0 0 48 C-b 0 2
  S-Up 1072 0 S-Down 1080 0 S-F1 84 0 S-F7 90 0 S-F10 93 0
  C-PPage 132 0 C-NPage 118 0 M-l 38 0 M-e 18 0 M-P 25 0
  C-s 0 19 C-q 0 17 C-x 0 24 C-o 0 15 C-w 0 23 C-f 0 6 C-l 0 12 C-v 0 22
  C-a 0 1 C-i 9 0
)
# Typed as UTF-8: Cyrillic letters and a box-drawing line.
TEXT=(Ж 0 134 я 0 239 ё 0 241 ═ 0 205)

n=0
expect() {
  n=$((n + 1))
  kv_wait "$(printf '%5d  code %4d  ch %3d' "$n" "$2" "$3")" ||
    kv_fail "$1 did not give code $2 ch $3"
}

# A paste arrives at once between its marks (the keys 240 and 241): each
# character as typed, a line end (LF, CR, CR LF) as Enter.
paste_checks() {
  tm set-buffer -b kv "Ab
Жz"
  tm paste-buffer -p -b kv
  expect "a paste begins" 240 0
  expect "pasted A" 0 65
  expect "pasted b" 0 98
  expect "pasted line end" 13 0
  expect "pasted Ж" 0 134
  expect "pasted z" 0 122
  expect "a paste ends" 241 0
  tm set-buffer -b kv "$(printf 'x\r\ny')"
  tm paste-buffer -p -r -b kv
  expect "a paste begins" 240 0
  expect "pasted x" 0 120
  expect "pasted CR LF" 13 0
  expect "pasted y" 0 121
  expect "a paste ends" 241 0
  # A character that code page 866 lacks is skipped here (with a beep).
  tm set-buffer -b kv "€q"
  tm paste-buffer -p -b kv
  expect "a paste begins" 240 0
  expect "pasted q after €" 0 113
  expect "a paste ends" 241 0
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

# The --keys screen names the new keys as the key scripts write them.
kv_start tmux-256color 80 25
kv_run "$KVEDIT --keys"
kv_wait "Press F10 twice to end"
kv_keys S-F7
kv_wait "code   90  ch   0  <Shift-F7>"
kv_keys S-Up
kv_wait "code 1072  ch   0  <Shift-Up>"
kv_keys F10 F10
kv_wait_exit 0
echo "ok: the names of Shift+F7 and Shift+Up"

# inject BYTES: the bytes reach the program in one write, as a terminal's
# reply does (tmux pastes a buffer as it is, without brackets unless -p).
inject() {
  tm set-buffer -b reply "$(printf "$1")"
  tm paste-buffer -d -b reply
}

{
  echo "; first"
  echo "Link 2:5020/1"
  for i in $(seq 3 30); do echo "Area ECHO.$i"; done
} | kv_cp866 >"$WORK/doc.cfg"
cp "$WORK/doc.cfg" "$WORK/before"

# A program that ended without cleaning up left mouse and focus reporting
# on; the editor turns them off.
kv_start tmux-256color 80 25
kv_type "printf '\e[?1000h\e[?1002h\e[?1006h\e[?1004h'"
for ((i = 0; i < 100; i++)); do
  [ "$(kv_flag mouse_any_flag)" = 1 ] && break
  sleep 0.05
done
[ "$(kv_flag mouse_any_flag)$(kv_flag mouse_sgr_flag)" = 11 ] ||
  kv_fail "the shell could not turn mouse reporting on"
kv_run "$KVEDIT doc.cfg"
kv_wait "Edit: doc.cfg"
[ "$(kv_flag mouse_any_flag)$(kv_flag mouse_sgr_flag)" = 00 ] ||
  kv_fail "mouse reporting is still on"
echo "ok: mouse reporting turned off"

# Replies and reports on an unmodified document: an OSC reply was read as
# Esc and left it; a DCS reply as Alt+P, which cut the line; an X10 mouse
# report typed " !!"; C1 CSI and A typed "A".
kv_keys Down
kv_wait "Line 2 "
inject '\e]11;rgb:0000/0000/0000\e\\'
inject '\eP1$r0m\e\\'
inject '\e[M !!'
inject '\e[<0;3;4M\e[<0;3;4m'
inject '\e]10;rgb:ffff/ffff/ffff\a'
inject '\e[I'
inject '\xc2\x9bA'  # C1 CSI A: Up
kv_wait "Line 1 "
sleep 0.3
kv_screen | grep -qF "Edit: doc.cfg" || kv_fail "a reply left the document"
kv_screen | head -3 | grep -q "^; first *$" || kv_fail "a reply changed line 1"
kv_screen | sed -n 3p | grep -q "^Link 2:5020/1 *$" || kv_fail "a reply changed line 2"
# Alt+P typed alone keeps its meaning: the line is cut.
kv_keys M-P
kv_wait_gone "; first"
kv_keys C-u  # and put back
kv_wait "; first"
echo "ok: replies and reports are no keys; Alt+P still is"

# A paste whose end marker never comes: its text arrives, and after the
# quiet F10 acts again (it typed [21~ into the line).
inject '\e[200~pasted'
kv_wait "pasted; first"
sleep 2.3
kv_keys F10
kv_wait "You've made changes since the last save."
kv_keys Right Enter  # " Don't save "
kv_wait_exit 0
cmp -s "$WORK/doc.cfg" "$WORK/before" || kv_fail "the document changed"
echo "ok: an unended paste ends in the quiet"

# A large paste arrives whole, however long the terminal takes to send it:
# every character a key, the line ends as Enter, and the key after it is a
# key again.
kv_start tmux-256color 80 25
kv_run "$KVEDIT --keys"
kv_wait "Press F10 twice to end"
lines=4000
for ((i = 1; i <= lines; i++)); do
  printf 'Area ECHO.%05d %062d\n' "$i" 0
done >"$WORK/paste"  # 80 bytes a line
size=$(stat -c %s "$WORK/paste")
tm load-buffer -b big "$WORK/paste"
tm paste-buffer -p -d -b big
# The paste's marks around its keys.
kv_wait "$(printf '%5d  code   13  ch   0' $((size + 1)))" 60
kv_wait "$(printf '%5d  code  241  ch   0' $((size + 2)))"
kv_keys F2
kv_wait "$(printf '%5d  code   60  ch   0' $((size + 3)))"
kv_keys F10 F10
kv_wait_exit 0
echo "ok: a paste of $size bytes arrived whole"
