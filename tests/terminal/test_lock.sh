# The lock beside an open document: a second kvedit on the same file is
# asked first (Cancel, or Edit anyway), so is one where vim's or nano's
# swap file names a live process; the lock goes on every ending signal and
# on a crash; one left by a killed run is replaced without a word; a folder
# the user cannot write gets none and no question.
source "$(dirname "$0")/lib.sh" "$1"

host=$(hostname)
lock_of() { readlink "$WORK/.#$1" 2>/dev/null || true; }
printf 'a=1\r\nb=2\r\n' >"$WORK/mail.cfg"

# A second window on the same server: a second person at the same file.
second_window() {
  tm new-window -c "$WORK" env -i PATH="$PATH" HOME="$WORK" TMPDIR="$WORK/tmp" \
    TERM=xterm-256color LANG=C.UTF-8 bash --norc --noprofile
  kv_type "PS1='$ '; clear"
}

kv_start xterm-256color 80 25
kv_run_pid "$KVEDIT mail.cfg"
kv_wait "Edit: mail.cfg"
first=$(kv_pid)
case "$(lock_of mail.cfg)" in
  *@"$host.$first":*) ;;
  *) kv_fail "no lock naming process $first: $(lock_of mail.cfg)" ;;
esac
second_window
kv_run "$KVEDIT mail.cfg"
kv_wait "is being edited by $(id -un)"
kv_wait "(process $first) since "
kv_screen | grep -qF "Edit anyway   Cancel" || kv_fail "no answers"
kv_keys Enter  # Cancel, selected at first
kv_wait_exit 0
kv_run "$KVEDIT mail.cfg"
kv_wait "is being edited by"
kv_keys Left Enter
kv_wait "Edit: mail.cfg"
kv_keys Escape
kv_wait_exit 0
case "$(lock_of mail.cfg)" in
  *".$first:"*) ;;
  *) kv_fail "the second run took the first one's lock" ;;
esac
tm select-window -t :0
kill -HUP "$first"
kv_wait_exit 0
[ -z "$(lock_of mail.cfg)" ] || kv_fail "the lock outlived its run"
echo "ok: a second kvedit is asked, and leaves the first one's lock alone"

# Each ending signal, and a crash, takes the lock away; SIGKILL cannot,
# and the next run replaces what it left without a word.
kv_start xterm-256color 80 25
for sig in HUP TERM INT QUIT USR1 USR2 PIPE ALRM XCPU VTALRM PROF RTMIN SEGV KILL; do
  kv_run_pid "$KVEDIT mail.cfg"
  kv_wait "Edit: mail.cfg"
  pid=$(kv_pid)
  [ -n "$(lock_of mail.cfg)" ] || kv_fail "$sig: no lock"
  kill "-$sig" "$pid"
  kv_wait_exit
  kv_type clear
  if [ "$sig" = KILL ]; then
    [ -n "$(lock_of mail.cfg)" ] || kv_fail "a lock removed after SIGKILL?"
  else
    [ -z "$(lock_of mail.cfg)" ] || kv_fail "$sig left the lock: $(lock_of mail.cfg)"
  fi
done
kv_run_pid "$KVEDIT mail.cfg"
kv_wait "Edit: mail.cfg"
case "$(lock_of mail.cfg)" in
  *".$(kv_pid):"*) ;;
  *) kv_fail "the dead run's lock was not replaced" ;;
esac
kv_keys Escape
kv_wait_exit 0
[ -z "$(lock_of mail.cfg)" ] || kv_fail "the lock outlived its run"
# The terminal going away ends the run as a hang-up does.
kv_run_pid "$KVEDIT mail.cfg"
kv_wait "Edit: mail.cfg"
kv_terminal_gone "$(kv_pid)" "kvedit went on without its terminal"
[ -z "$(lock_of mail.cfg)" ] || kv_fail "the terminal gone left the lock"
echo "ok: every ending signal and a crash remove the lock; a dead one is replaced"
kv_start xterm-256color 80 25

# Swap files of vim and nano, built here, naming a live process.
sleep 60 &
live=$!
swap() {  # swap vim|nano PID
  python3 - "$1" "$2" "$(id -un)" "$host" "$WORK/.mail.cfg.swp" <<'EOF'
import struct, sys
kind, pid, user, host, path = sys.argv[1], int(sys.argv[2]), *sys.argv[3:]
b = bytearray(4096 if kind == "vim" else 1024)
b[0:10] = (b"b0VIM 9.0" if kind == "vim" else b"b0nano 7.2").ljust(10, b"\0")
if kind == "vim":
    b[12:16] = struct.pack("<I", 4096)
b[24:28] = struct.pack("<I", pid)
b[28:28 + len(user)] = user.encode()
b[68:68 + len(host)] = host.encode()
b[108:116] = b"mail.cfg"
b[1007 if kind == "nano" else 1022] = 0x55
open(path, "wb").write(b)
EOF
}
for kind in vim nano; do
  swap "$kind" "$live"
  cp "$WORK/.mail.cfg.swp" "$WORK/swap.orig"
  kv_run "$KVEDIT mail.cfg"
  kv_wait "(process $live) since"
  kv_keys Enter
  kv_wait_exit 0
  cmp -s "$WORK/.mail.cfg.swp" "$WORK/swap.orig" || kv_fail "$kind: the swap file changed"
  [ -z "$(lock_of mail.cfg)" ] || kv_fail "$kind: a lock after Cancel"
  kv_type clear
done
kill "$live"
wait "$live" 2>/dev/null || true
kv_run "$KVEDIT mail.cfg"
kv_wait "Edit: mail.cfg"
kv_keys Escape
kv_wait_exit 0
[ -e "$WORK/.mail.cfg.swp" ] || kv_fail "a dead editor's swap file was removed"
rm "$WORK/.mail.cfg.swp"
echo "ok: vim's and nano's swap files of a live process are asked about, and only read"

# A folder the user cannot write: no question, no lock.
if command -v setpriv >/dev/null && [ "$(id -u)" = 0 ]; then
  mkdir "$WORK/shut"
  printf 'a=1\r\n' >"$WORK/shut/doc.cfg"
  chmod 0644 "$WORK/shut/doc.cfg"
  chmod 0755 "$WORK/shut" "$WORK"
  sleep 60 &
  live=$!
  ln -s "$(id -un)@$host.$live" "$WORK/shut/.#doc.cfg"
  kv_start xterm-256color 80 25
  kv_run "setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=$WORK/shut TMPDIR=$WORK/shut $KVEDIT shut/doc.cfg"
  kv_wait "Read-only for you"
  kv_screen | grep -qF "is being edited" && kv_fail "asked in a folder nobody cannot write"
  kv_keys Escape
  kv_wait_exit 0
  [ "$(ls -A "$WORK/shut" | sort | tr '\n' ' ')" = ".#doc.cfg doc.cfg " ] ||
    kv_fail "the folder changed: $(ls -A "$WORK/shut")"
  kill "$live"
  wait "$live" 2>/dev/null || true
  echo "ok: a folder that cannot be written gets no lock and no question"
fi
