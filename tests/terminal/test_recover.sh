# Getting an emergency copy back: a hang-up while editing leaves NAME.save;
# the next start asks about it, and each answer does what it says: open the
# copy (modified, saved over NAME, the copy then gone), ignore it, delete
# it; the same from the file menu. And what an interrupted save left is
# offered back.
source "$(dirname "$0")/lib.sh" "$1"

document() { printf '; links\r\nLink 2:5020/1\r\n' >"$WORK/mail.cfg"; }
copy() { printf '; copy\r\nLink 2:5020/2\r\n' >"$WORK/mail.cfg.save"; }
# As kvedit tells it: local time, without a TZ (the pane's environment has none).
when() { env -u TZ date -r "$1" '+%Y-%m-%d %H:%M'; }
# The question names the copy by its full path, its time on the next row.
question() {
  kv_wait "The file has a newer emergency copy:"
  kv_wait "$WORK/mail.cfg.save,"
  kv_wait "$(when "$WORK/mail.cfg.save")"
  kv_wait "Open the copy   Ignore it   Delete it"
}
# press KEY...: one key at a time, each once the screen (colours included)
# has changed after the last, since keys typed ahead of a question are
# dropped.
press() {
  local key before i
  for key in "$@"; do
    before=$(tm capture-pane -p -e)
    kv_keys "$key"
    for ((i = 0; i < 200; i++)); do
      [ "$(tm capture-pane -p -e)" != "$before" ] && break
      sleep 0.05
    done
  done
}
# The editor's title bar shows the modified mark in column 39.
marked() { kv_screen | head -1 | cut -c39; }

# A hang-up while editing, then the next start offers the copy; Enter takes
# it: the copy's text as mail.cfg, marked modified; saving writes mail.cfg
# with its mode and removes the copy.
document
chmod 640 "$WORK/mail.cfg"
kv_start xterm-256color 80 25
kv_run_pid "$KVEDIT mail.cfg"
kv_wait "Edit: mail.cfg"
kv_keys -l "x"
kv_wait "x; links"
kill -HUP "$(kv_pid)"
kv_wait_exit 0
[ -f "$WORK/mail.cfg.save" ] || kv_fail "no mail.cfg.save after the hang-up"
kv_type clear
kv_run "$KVEDIT mail.cfg"
question
kv_keys Enter
kv_wait "Edit: mail.cfg"
kv_wait "x; links"
[ "$(marked)" = "*" ] || kv_fail "the copy taken back is not marked modified"
kv_keys Escape
kv_wait "You've made changes since the last save."
kv_keys Enter
kv_wait_exit 0
head -c 8 "$WORK/mail.cfg" | grep -q '^x; links' || kv_fail "mail.cfg was not saved from the copy"
[ -e "$WORK/mail.cfg.save" ] && kv_fail "the copy is still there after the save"
[ "$(stat -c %a "$WORK/mail.cfg")" = 640 ] || kv_fail "mail.cfg lost its mode"
echo "ok: hang-up, then the copy opened, saved and removed"

# Open the copy and leave without saving: the copy stays for next time.
document
copy
touch -d '+1 minute' "$WORK/mail.cfg.save"
kv_type clear
kv_run "$KVEDIT mail.cfg"
question
kv_keys Enter
kv_wait "; copy"
kv_keys Escape
kv_wait "You've made changes since the last save."
press Right Enter
kv_wait_exit 0
grep -q '^; links' "$WORK/mail.cfg" || kv_fail "mail.cfg changed without a save"
[ -f "$WORK/mail.cfg.save" ] || kv_fail "the copy went without a save"
echo "ok: the copy opened and not saved stays"

# Ignore (also Esc and F10): mail.cfg opens as it is, unmodified, the copy
# stays.
for keys in "Right Enter" "Escape" "F10"; do
  kv_type clear
  kv_run "$KVEDIT mail.cfg"
  question
  # shellcheck disable=SC2086
  press $keys
  kv_wait "Edit: mail.cfg"
  kv_wait "; links"
  [ "$(marked)" = " " ] || kv_fail "$keys: the file as it is is marked modified"
  kv_keys Escape
  kv_wait_exit 0
  [ -f "$WORK/mail.cfg.save" ] || kv_fail "$keys: the ignored copy went"
  echo "ok: $keys ignores the copy"
done

# Delete: only the copy offered goes, then mail.cfg opens; next time no
# question (the other copy is older than the file).
touch -d '-1 minute' "$WORK/mail.cfg.save"
cp -p "$WORK/mail.cfg.save" "$WORK/mail.cfg.save.1"
touch -d '+2 minutes' "$WORK/mail.cfg.save.1"
kv_type clear
kv_run "$KVEDIT mail.cfg"
kv_wait "$WORK/mail.cfg.save.1,"
press Left Enter
kv_wait "Edit: mail.cfg"
kv_wait "; links"
kv_keys Escape
kv_wait_exit 0
[ -e "$WORK/mail.cfg.save.1" ] && kv_fail "the copy was not deleted"
[ -f "$WORK/mail.cfg.save" ] || kv_fail "another copy was deleted too"
kv_type clear
kv_run "$KVEDIT mail.cfg"
kv_wait "Edit: mail.cfg"
kv_screen | grep -qF "emergency copy" && kv_fail "an older copy was offered"
kv_keys Escape
kv_wait_exit 0
echo "ok: delete removes only the copy offered"

# From the file menu: the entry's copy is offered when it is chosen.
mkdir "$WORK/app"
cp "$KVEDIT" "$WORK/app/kvedit"
printf 'mail.cfg   Mail\r\n' >"$WORK/app/kvedit.ctl"
copy
touch -d '+1 minute' "$WORK/mail.cfg.save"
kv_type clear
kv_run "$WORK/app/kvedit"
kv_wait "mail.cfg   Mail"
kv_keys Enter
question
kv_keys Enter
kv_wait "; copy"
[ "$(marked)" = "*" ] || kv_fail "menu: the copy is not marked modified"
echo "ok: the menu offers the copy"

# No folder but the temporary one takes the copy (the document's folder
# gone, no home): it goes to a private folder under TMPDIR, the message
# after the end says where, and the next start offers it from there.
mkdir "$WORK/gone"
document
mv "$WORK/mail.cfg" "$WORK/gone/mail.cfg"
kv_start xterm-256color 80 25 HOME="$WORK/no-home" TMPDIR="$WORK/tmp"
kv_run_pid "$KVEDIT gone/mail.cfg"
kv_wait "Edit: gone/mail.cfg"
kv_keys -l "x"
kv_wait "x; links"
mv "$WORK/gone" "$WORK/away"
kill -TERM "$(kv_pid)"
kv_wait_exit 0
private="$WORK/tmp/kvedit-$(id -u)"
# Named by the document's full path, each "/" as "%".
named="$(echo "$WORK/gone/mail.cfg" | tr / %).save"
# The line is longer than the pane is wide.
kv_screen | tr -d '\n' | grep -qF "unsaved changes were written to $private/$named" ||
  kv_fail "the user is not told of the copy in the temporary folder"
[ "$(stat -c %a "$private")" = 700 ] || kv_fail "the private folder is not 0700"
mv "$WORK/away" "$WORK/gone"
touch -d '-1 minute' "$WORK/gone/mail.cfg"
kv_type clear
kv_run "$KVEDIT gone/mail.cfg"
kv_wait "%gone%mail.cfg.save,"  # the end of the copy's full path
press Enter
kv_wait "x; links"
echo "ok: a copy in the temporary folder is told and offered"

# What a save killed while writing into a hard-linked file left: the file
# empty under both names, its old text in the kept copy, named for a
# process that has ended. The next start says so, and " Put it back " gives
# both names the old text.
printf '; links\r\nLink 2:5020/1\r\n' >"$WORK/linked.cfg"
ln "$WORK/linked.cfg" "$WORK/other.cfg"
sleep 0.1 &
pid=$!
start=$(awk '{ sub(/.*\) /, ""); print $20 }' "/proc/$pid/stat")
wait "$pid"
tag="$pid-$start-$(cut -c1-8 /proc/sys/kernel/random/boot_id)"
cp "$WORK/linked.cfg" "$WORK/.linked.cfg.kvedit-old-$tag-Ab3dE9"
: >"$WORK/linked.cfg"
kv_start xterm-256color 80 25
kv_run "$KVEDIT linked.cfg"
kv_wait "A save of this file was interrupted."
kv_wait "Its old text is kept in:"
kv_wait ".linked.cfg.kvedit-old-"
kv_wait ", 24 bytes"
kv_wait "Put it back   Ignore it   Delete it"
kv_keys Enter
kv_wait "Edit: linked.cfg"
kv_wait "Link 2:5020/1"
kv_keys Escape
kv_wait_exit 0
for name in linked.cfg other.cfg; do
  [ "$(od -c "$WORK/$name")" = "$(printf '; links\r\nLink 2:5020/1\r\n' | od -c)" ] ||
    kv_fail "$name does not hold the old text again"
done
[ "$(stat -c %h "$WORK/linked.cfg")" = 2 ] || kv_fail "the links were parted"
ls -A "$WORK" | grep -q 'kvedit-old' && kv_fail "the kept copy is still there"
echo "ok: an interrupted save into a hard-linked file is put back under both names"
