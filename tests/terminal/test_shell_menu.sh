# The " Files " menu beside a control file: open an entry, leave the editor,
# the menu again with that entry, F10, and the exit banner left on the
# terminal with exactly its four lines; exit status 0.
source "$(dirname "$0")/lib.sh" "$1"

mkdir -p "$WORK/app" "$WORK/docs"
cp "$KVEDIT" "$WORK/app/kvedit"  # the control file goes beside the program
printf '%s\n' 'a.cfg   First document' 'b.cfg   Второй документ' |
  kv_cp866 >"$WORK/app/kvedit.ctl"
printf '%s\n' '; first' 'Address 2:5020/9999' | kv_cp866 >"$WORK/docs/a.cfg"
printf '%s\n' '; second' 'Link 2:5020/1' | kv_cp866 >"$WORK/docs/b.cfg"

# Entries are looked up in the current directory, not the program's.
kv_start tmux-256color 80 25
kv_run_cleared "cd '$WORK/docs' && KVEDIT_CONTACT='Sysop, 2:5020/9999' $WORK/app/kvedit"
kv_wait "a.cfg   First document"
kv_wait "b.cfg   Второй документ"
kv_wait "Free"
kv_key Down
kv_keys Enter
kv_wait "Edit: b.cfg"
kv_wait "Link 2:5020/1"
kv_keys Escape
kv_wait_gone "Edit: b.cfg"
kv_wait "b.cfg   Второй документ"
kv_keys F10
kv_wait_exit

expected="KORVEL Configurations Editor, version 1.12
~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~
Отзывы и предложения направляйте по адресу:
   Sysop, 2:5020/9999"
[ "$(kv_left_behind)" = "$expected" ] ||
  kv_fail "the banner left behind is not exactly its four lines"
[ "$STATUS" = 0 ] || kv_fail "exit status is not 0"
echo "ok"
