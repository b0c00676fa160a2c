# A Russian document in UTF-8, KOI8-R and CP1251: each shows its letters on
# a UTF-8 terminal with the encoding in the title bar, a Cyrillic letter
# typed into it and a search in the other case work, and the save writes
# the file's own bytes. A UTF-8 file name shows its letters; an unknown
# --encoding and KVEDIT_ENCODING are refused before the screen is touched.
source "$(dirname "$0")/lib.sh" "$1"

doc=$'; Настройки почты\nУзел = Москва — центр\nИмя = Иван\n'

for enc in UTF-8 KOI8-R CP1251; do
  name="почта-$enc.cfg"
  printf '%s' "$doc" | iconv -f UTF-8 -t "$enc//TRANSLIT" >"$WORK/$name"
  kv_start xterm-256color 80 25
  kv_run "$KVEDIT $name"
  kv_wait "Edit: $name"
  kv_wait "; Настройки почты"
  title=$(kv_screen | sed -n 1p)
  # The fields where they always are (columns 42 on), the encoding in 75-80.
  fields=$(printf '%s' "$title" | python3 -c 'import sys; print(sys.stdin.read()[41:])')
  [ "$fields" = "Line 1     Col 1      4095K Free $enc" ] ||
    kv_fail "the title bar's fields are not in their places: $title"
  kv_screen | grep -qF "Имя = Иван" || kv_fail "$enc: the letters are not shown"
  # Search in the other case: F7, the word, Enter; the cursor goes there.
  kv_keys F7
  kv_wait "Search for the string"
  kv_keys -l "ИВАН"
  kv_keys Enter
  kv_wait "Line 3 "
  kv_keys End
  kv_keys -l "Ж"
  kv_wait "Имя = ИванЖ"
  kv_keys F10
  kv_wait "You've made changes since the last save."
  kv_keys Enter
  kv_wait_exit 0
  want=$(printf '%s' "${doc/Иван/ИванЖ}" | iconv -f UTF-8 -t "$enc//TRANSLIT" | od -c)
  got=$(od -c <"$WORK/$name")
  [ "$want" = "$got" ] || kv_fail "$enc: the saved bytes are not the file's own: $got"
done

# The dash code page 866 lacks shows as itself on a UTF-8 terminal, and its
# line is edited like any other: a dash typed into it, saved as UTF-8.
kv_start xterm-256color 80 25
kv_run "$KVEDIT почта-UTF-8.cfg"
kv_wait "Узел = Москва — центр"
kv_keys Down End
kv_keys -l " — юг"
kv_wait "Узел = Москва — центр — юг"
kv_keys F10
kv_wait "You've made changes since the last save."
kv_keys Enter
kv_wait_exit 0
grep -qF "Узел = Москва — центр — юг" "$WORK/почта-UTF-8.cfg" ||
  kv_fail "the dash line was not saved as typed"

# The option and the setting: an unknown name is refused with the known
# ones; the option wins over the setting.
kv_start xterm-256color 80 25
kv_run "$KVEDIT --encoding=latin1 x.cfg"
kv_wait_exit 1
kv_screen | grep -qF 'unknown encoding "latin1": the known ones are cp866' ||
  kv_fail "no message for an unknown --encoding"
kv_type clear
kv_run "$KVEDIT -e"
kv_wait_exit 1
kv_screen | grep -qF -- '-e needs the name of an encoding' ||
  kv_fail "no message for -e without a name"
kv_type clear
kv_run "KVEDIT_ENCODING=ebcdic $KVEDIT x.cfg"
kv_wait_exit 1
kv_screen | grep -qF 'KVEDIT_ENCODING must be one of cp866' ||
  kv_fail "no message for an unknown KVEDIT_ENCODING"
kv_type clear
kv_run "KVEDIT_ENCODING=cp1251 $KVEDIT -e koi8-r почта-UTF-8.cfg"
kv_wait "Free KOI8-R"
kv_keys F10
kv_wait_exit 0
echo "ok"
