# The check a save runs: it cannot reach the terminal, a hang-up while it
# runs writes the emergency copy at once and ends it, a crash ends it too,
# and a kvedit.ctl that others may write has its check refused with a
# notice.
source "$(dirname "$0")/lib.sh" "$1"

# A check that tells whether it could open the terminal, then hangs.
cat >"$WORK/slow.sh" <<EOF
#!/bin/sh
echo \$\$ >"$WORK/check.pid"
if (exec 3</dev/tty) 2>/dev/null; then echo yes; else echo no; fi >"$WORK/tty"
sleep 30
EOF
chmod +x "$WORK/slow.sh"
printf 'a=1\r\nb=2\r\n' >"$WORK/mail.cfg"
cp "$WORK/mail.cfg" "$WORK/mail.cfg.orig"

kv_start xterm-256color 80 25
kv_modes_before
kv_run_pid "$KVEDIT --check=$WORK/slow.sh mail.cfg"
kv_wait "Edit: mail.cfg"
kv_keys -l x
kv_wait "xa=1"
kv_keys C-s
# The working notice comes while the check takes its time.
kv_wait "Checking the file"
kv_wait_file "$WORK/tty"
[ "$(cat "$WORK/tty")" = no ] || kv_fail "the check could open the terminal"
check=$(cat "$WORK/check.pid")
kill -HUP "$(kv_pid)"
kv_wait_exit 0
kv_modes_restored
head -c 4 "$WORK/mail.cfg.save" | grep -q '^xa=1' ||
  kv_fail "no emergency copy with the change"
cmp -s "$WORK/mail.cfg" "$WORK/mail.cfg.orig" || kv_fail "the document changed"
kill -0 "$check" 2>/dev/null && kv_fail "the check lives on after the hang-up"
ls -A "$WORK" | grep -q '^\.mail\.cfg\.kvedit-' && kv_fail "the check's file is left"
ls -A "$WORK" | grep -q '^\.#mail\.cfg' && kv_fail "the lock is left"
echo "ok: a hang-up during the check writes the copy and ends the check"

# A crash during the check ends the check too: it runs in a session of its
# own, where no signal of the terminal reaches it.
rm -f "$WORK/tty" "$WORK/check.pid" "$WORK/mail.cfg.save"
kv_start xterm-256color 80 25
kv_run_pid "$KVEDIT --check=$WORK/slow.sh mail.cfg"
kv_wait "Edit: mail.cfg"
kv_keys -l x
kv_wait "xa=1"
kv_keys C-s
kv_wait_file "$WORK/tty"
check=$(cat "$WORK/check.pid")
kill -SEGV "$(kv_pid)"
kv_wait_exit
for ((i = 0; i < 40; i++)); do
  kill -0 "$check" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$check" 2>/dev/null && kv_fail "the check lives on after a crash"
cmp -s "$WORK/mail.cfg" "$WORK/mail.cfg.orig" || kv_fail "the crash changed the document"
echo "ok: a crash during the check ends the check"

# The menu's check, refused while others may write kvedit.ctl.
mkdir -p "$WORK/app"
cp "$KVEDIT" "$WORK/app/kvedit"
printf '#!/bin/sh\necho ran >>"%s"\n' "$WORK/ran" >"$WORK/mark.sh"
chmod +x "$WORK/mark.sh"
printf 'menu.cfg   Checked  --check=%s\r\n' "$WORK/mark.sh" >"$WORK/app/kvedit.ctl"
printf 'a=1\r\n' >"$WORK/menu.cfg"
for mode in 664 644; do
  chmod "$mode" "$WORK/app/kvedit.ctl"
  rm -f "$WORK/ran"
  kv_start xterm-256color 80 25
  kv_run "$WORK/app/kvedit"
  kv_wait "menu.cfg   Checked"
  kv_screen | grep -qF -- "--check" && kv_fail "the menu shows the check"
  kv_keys Enter
  if [ "$mode" = 664 ]; then
    kv_wait "kvedit.ctl may be written by"
    kv_keys Enter
  fi
  kv_wait "Edit: menu.cfg"
  kv_screen | grep -qF "may be written" && kv_fail "$mode: a notice over the editor"
  kv_keys -l y
  kv_keys C-s
  kv_wait "Saved menu.cfg"
  kv_keys Escape
  kv_wait "menu.cfg   Checked"
  kv_keys F10
  kv_wait_exit 0
  if [ "$mode" = 664 ]; then
    [ -e "$WORK/ran" ] && kv_fail "the check of a group-writable kvedit.ctl ran"
  else
    [ "$(cat "$WORK/ran" 2>/dev/null)" = ran ] || kv_fail "the check did not run"
  fi
done
echo "ok: a kvedit.ctl others may write runs no check"
