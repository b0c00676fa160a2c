# Helpers of the terminal tests: kvedit on a tmux server of its own, started
# from a shell as a person starts it.
#   source "$(dirname "$0")/lib.sh" "$1"    # $1: the kvedit executable
set -euo pipefail

KVEDIT=$(readlink -f "${1:?usage: bash $0 PATH_TO_KVEDIT}")
[ -x "$KVEDIT" ] || { echo "FAIL: no executable: $1"; exit 1; }
command -v tmux >/dev/null || { echo "FAIL: tmux is needed"; exit 1; }
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SOURCE_DIR=$(cd "$HERE/../.." && pwd)
SOCK=kvtest-$$
SESSIONS=0
WORK=$(mktemp -d /tmp/kvterm.XXXXXX)
printf 'set -g status off\nset -s escape-time 0\nset -g history-limit 0\nset -g bell-action any\n' \
  >"$WORK/tmux.conf"

tm() { tmux -L "$SOCK" "$@"; }
kv_cleanup() {
  tm kill-server 2>/dev/null || true
  # The server may still be writing as it goes.
  rm -rf "$WORK" 2>/dev/null || { sleep 0.3; rm -rf "$WORK"; }
}
trap kv_cleanup EXIT

kv_fail() {
  echo "FAIL: $*"
  echo "--- the pane:"
  kv_screen || true
  exit 1
}

# kv_start TERM COLS ROWS [NAME=VALUE...]: a fresh pane of that size with a
# bare shell in $WORK whose environment holds only what a test sets.
kv_start() {
  local term=$1 cols=$2 rows=$3
  shift 3
  # A server of its own each time: a killed one may still be going away.
  tm kill-server 2>/dev/null || true
  SESSIONS=$((SESSIONS + 1))
  SOCK=kvtest-$$-$SESSIONS
  tm -f "$WORK/tmux.conf" new-session -d -x "$cols" -y "$rows" -c "$WORK" \
    env -i PATH="$PATH" HOME="$WORK" TERM="$term" LANG=C.UTF-8 "$@" \
    bash --norc --noprofile
  kv_type "PS1='$ '; clear"
}

# kv_type TEXT: types a command line and Enter.
kv_type() {
  tm send-keys -l "$1"
  tm send-keys Enter
}

kv_keys() { tm send-keys "$@"; }
kv_screen() { tm capture-pane -p; }
kv_flag() { tm display -p "#{$1}"; }

# kv_wait TEXT [SECONDS]: until the pane shows TEXT.
kv_wait() {
  local i
  for ((i = 0; i < ${2:-10} * 20; i++)); do
    if kv_screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.05
  done
  kv_fail "the screen never showed: $1"
}

# kv_run COMMAND: runs COMMAND in the pane's shell, then the shell prints
# its status as "EXIT:n" (wait for it with kv_wait_exit).
kv_run() { kv_type "$1; echo EXIT:\$?"; }

# kv_wait_exit STATUS: until the shell has printed the status; fails when
# it is another.
kv_wait_exit() {
  local i
  for ((i = 0; i < 200; i++)); do
    if kv_screen | grep -q '^EXIT:[0-9]'; then
      kv_screen | grep -q "^EXIT:$1\$" || kv_fail "exit status is not $1"
      return 0
    fi
    sleep 0.05
  done
  kv_fail "the program did not end"
}

# kv_pid: the pid that a command started by kv_run_pid wrote.
kv_run_pid() { kv_run "bash -c 'echo \$\$ >$WORK/pid; exec $1'"; }
kv_pid() { cat "$WORK/pid"; }

# kv_wait_file PATH: until a command of the pane has written PATH.
kv_wait_file() {
  local i
  for ((i = 0; i < 200; i++)); do
    [ -s "$1" ] && return 0
    sleep 0.05
  done
  kv_fail "nothing was written to $1"
}

# kv_modes_before / kv_modes_restored: the terminal's modes before kvedit
# starts (stty -a), and after it has ended the check that every one is
# back, the alternate screen left, the cursor shown and the keypad normal.
kv_modes_before() {
  rm -f "$WORK/modes.before" "$WORK/modes.after"
  kv_type "stty -a >$WORK/modes.before"
  kv_wait_file "$WORK/modes.before"
}
kv_modes_restored() {
  # Unless the command that ran kvedit has read them already.
  [ -s "$WORK/modes.after" ] || kv_type "stty -a >$WORK/modes.after"
  kv_wait_file "$WORK/modes.after"
  cmp -s "$WORK/modes.before" "$WORK/modes.after" ||
    kv_fail "terminal modes differ: $(diff "$WORK/modes.before" "$WORK/modes.after")"
  [ "$(kv_flag alternate_on)" = 0 ] || kv_fail "still in the alternate screen"
  [ "$(kv_flag cursor_flag)" = 1 ] || kv_fail "the cursor is hidden"
  [ "$(kv_flag keypad_cursor_flag)$(kv_flag keypad_flag)" = 00 ] ||
    kv_fail "the keypad is left in application mode"
}

# kv_wait_gone TEXT: until the pane no longer shows TEXT.
kv_wait_gone() {
  local i
  for ((i = 0; i < 200; i++)); do
    kv_screen | grep -qF -- "$1" || return 0
    sleep 0.05
  done
  kv_fail "the screen still shows: $1"
}
