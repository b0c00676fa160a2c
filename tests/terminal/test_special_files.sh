# Only a regular file is a document: a FIFO, a character device and a socket,
# from the command line or the menu, get "Can't read the file" at once
# instead of a wait at "Reading the file".
source "$(dirname "$0")/lib.sh" "$1"

mkdir -p "$WORK/app"
cp "$KVEDIT" "$WORK/app/kvedit"
mkfifo "$WORK/fifo.cfg"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$WORK/socket.cfg"
ln -s /dev/tty "$WORK/tty.cfg"

for doc in "$WORK/fifo.cfg" /dev/tty "$WORK/tty.cfg" "$WORK/socket.cfg"; do
  kv_start tmux-256color 80 25
  kv_run_cleared "cd '$WORK' && $WORK/app/kvedit $doc"
  kv_wait "Can't read the file"
  kv_keys Enter
  kv_wait_exit
  [ "$STATUS" = 0 ] || kv_fail "$doc: exit status is not 0"
  echo "ok: $doc from the command line"
done

printf '%s FIFO\r\n%s terminal\r\n' "$WORK/fifo.cfg" /dev/tty >"$WORK/app/kvedit.ctl"
kv_start tmux-256color 80 25
kv_run_cleared "cd '$WORK' && $WORK/app/kvedit"
kv_wait " Files "
for entry in 1 2; do
  [ "$entry" = 1 ] || kv_key Down
  kv_key Enter
  kv_wait "Can't read the file"
  kv_key Enter
  kv_wait_gone "Can't read the file"
done
kv_keys Escape
kv_wait_exit
[ "$STATUS" = 0 ] || kv_fail "menu: exit status is not 0"
echo "ok: a FIFO and /dev/tty from the menu"
