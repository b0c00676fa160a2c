# A Unix configuration file with LF line ends, tabs, a line past column 80
# and trailing blanks: each line shows on its own row (the long one with the
# mark in column 80), and after one edit and a save the file differs from
# the original by that edit alone.
source "$(dirname "$0")/lib.sh" "$1"

long="$(printf 'k%.0s' $(seq 1 100))"
{
  printf '# A Unix configuration file\n'
  printf '[global]\n'
  printf '\tworkgroup = MYGROUP   \n'
  printf 'path = %s\n' "$long"
  printf '; server string = Samba\n'
  printf 'last line\n'
} >"$WORK/smb.conf"
cp "$WORK/smb.conf" "$WORK/orig.conf"

kv_start xterm-256color 80 25
kv_run "$KVEDIT smb.conf"
kv_wait "Edit: smb.conf"
kv_wait "# A Unix configuration file"
rows=$(kv_screen)
want=("# A Unix configuration file" "[global]" "        workgroup = MYGROUP"
  "path = kkkk" "; server string = Samba" "last line")
for i in "${!want[@]}"; do
  row=$(sed -n "$((i + 2))p" <<<"$rows")
  [[ "$row" == "${want[$i]}"* ]] || kv_fail "row $((i + 2)) is not line $((i + 1)): $row"
done
# The long line ends in the mark, a right arrow in column 80.
row=$(sed -n 5p <<<"$rows")
[[ "$row" == *"→" ]] || kv_fail "no mark in column 80 of the long line: $row"

kv_keys Down
kv_wait "Line 2 "
kv_keys End
kv_wait "Col 9 "
kv_keys -l "X"
kv_wait "[global]X"
kv_keys F10
kv_wait "You've made changes since the last save."
kv_keys Enter # " Save "
kv_wait_exit 0

sed '2s/.*/[global]X/' "$WORK/orig.conf" >"$WORK/expected"
diff <(od -c "$WORK/expected") <(od -c "$WORK/smb.conf") >"$WORK/diff" ||
  kv_fail "the saved file differs from the original by more than the edit: $(head -20 "$WORK/diff")"
echo "ok"
