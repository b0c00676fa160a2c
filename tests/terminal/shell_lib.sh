# Helpers of the shell's terminal tests: the real kvedit in a tmux session of
# its own, started from a shell as a user starts it.
#   source shell_lib.sh; kv_setup PATH_TO_KVEDIT
set -euo pipefail

kv_setup() {
  KVEDIT=$(readlink -f "$1")
  [ -x "$KVEDIT" ] || { echo "no executable: $1"; exit 1; }
  command -v tmux >/dev/null || { echo "FAIL: tmux is needed"; exit 1; }
  WORK=$(mktemp -d /tmp/kvshell.XXXXXX)
  RUNS=0
  SOCKET=""
  trap kv_cleanup EXIT
}

kv_stop() {
  if [ -n "$SOCKET" ]; then tmux -S "$SOCKET" kill-server 2>/dev/null || true; fi
}

kv_cleanup() {
  kv_stop
  rm -rf "$WORK"
}

# kv_start DIR COMMAND...: a fresh 80x25 session whose shell runs COMMAND in
# DIR and then prints the exit status as "EXIT:n".
kv_start() {
  local dir=$1
  shift
  kv_stop
  RUNS=$((RUNS + 1))
  SOCKET="$WORK/tmux.$RUNS.sock"  # a server of its own for every run
  tmux -S "$SOCKET" -f /dev/null new-session -d -x 80 -y 25 \
    "env -u NO_COLOR TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 bash --norc --noprofile"
  tmux -S "$SOCKET" set-option -g status off
  tmux -S "$SOCKET" send-keys -l "PS1='$ '; clear; cd '$dir' && $*; echo EXIT:\$?"
  tmux -S "$SOCKET" send-keys Enter
}

kv_screen() { tmux -S "$SOCKET" capture-pane -p; }

# kv_wait TEXT: waits (up to 10 s) until the pane shows TEXT.
kv_wait() {
  local i
  for i in $(seq 100); do
    if kv_screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "FAIL: the screen never showed: $1"
  kv_screen
  exit 1
}

kv_keys() { tmux -S "$SOCKET" send-keys "$@"; }

# kv_key KEY: sends one key and waits until the screen (with its colours)
# has changed, so that the next check sees what this key did.
kv_key() {
  local before i
  before=$(tmux -S "$SOCKET" capture-pane -p -e)
  tmux -S "$SOCKET" send-keys "$@"
  for i in $(seq 100); do
    [ "$(tmux -S "$SOCKET" capture-pane -p -e)" != "$before" ] && return 0
    sleep 0.1
  done
  kv_fail "nothing changed after the key $*"
}

kv_fail() {
  echo "FAIL: $*"
  kv_screen
  exit 1
}

# The lines the pane holds, trailing blank lines dropped.
kv_lines() {
  kv_screen | awk '{ sub(/ +$/, ""); line[NR] = $0 }
    END { n = NR; while (n > 0 && line[n] == "") n--
          for (i = 1; i <= n; i++) print line[i] }'
}

# A code page 866 file with CR LF line ends from UTF-8 lines.
kv_cp866() {
  python3 -c 'import sys; sys.stdout.buffer.write("".join(l + "\r\n" for l in sys.stdin.read().splitlines()).encode("cp866"))'
}

# kv_wait_gone TEXT: waits (up to 10 s) until the pane no longer shows TEXT.
kv_wait_gone() {
  local i
  for i in $(seq 100); do
    if ! kv_screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  kv_fail "the screen still shows: $1"
}

# What the program left on the terminal: the lines above "EXIT:" (the shell
# cleared the screen before it started the program).
kv_left_behind() { kv_lines | sed '/^EXIT:/,$d'; }

# kv_wait_exit: waits (up to 10 s) for the shell's "EXIT:n" line; sets STATUS.
kv_wait_exit() {
  local i
  for i in $(seq 100); do
    STATUS=$(kv_lines | sed -n 's/^EXIT:\([0-9][0-9]*\)$/\1/p')
    if [ -n "$STATUS" ]; then return 0; fi
    sleep 0.1
  done
  kv_fail "the program did not end"
}
