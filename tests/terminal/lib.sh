# Helpers of the terminal tests: kvedit on a tmux server of its own, started
# from a shell as a person starts it. Every test script begins with
#   source "$(dirname "$0")/lib.sh" "$1"    # $1: the kvedit executable
# and gets KVEDIT, SOURCE_DIR and a fresh folder WORK, removed (with the
# tmux servers' sockets, which live in it) however the script ends. The
# panes' HOME is WORK and their TMPDIR is WORK/tmp: an emergency copy that
# falls back to either stays inside WORK.
set -euo pipefail

KVEDIT=$(readlink -f "${1:?usage: bash $0 PATH_TO_KVEDIT}")
[ -x "$KVEDIT" ] || { echo "FAIL: no executable: $1"; exit 1; }
command -v tmux >/dev/null || { echo "FAIL: tmux is needed"; exit 1; }
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SOURCE_DIR=$(cd "$HERE/../.." && pwd)
WORK=$(mktemp -d /tmp/kvterm.XXXXXX)
mkdir "$WORK/tmp"
SOCK=$WORK/tmux.0.sock
SESSIONS=0
printf 'set -g status off\nset -s escape-time 0\nset -g history-limit 0\nset -g bell-action any\n' \
  >"$WORK/tmux.conf"

tm() { tmux -S "$SOCK" "$@"; }
kv_cleanup() {
  local i
  tm kill-server 2>/dev/null || true
  # The server may still be writing as it goes, and a kvedit told of the
  # terminal's end writes its emergency copy meanwhile.
  for ((i = 0; i < 10; i++)); do
    rm -rf "$WORK" 2>/dev/null && return 0
    sleep 0.2
  done
  rm -rf "$WORK"
}
trap kv_cleanup EXIT
# A signal ends the script through the EXIT trap too.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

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
  SOCK=$WORK/tmux.$SESSIONS.sock
  tm -f "$WORK/tmux.conf" new-session -d -x "$cols" -y "$rows" -c "$WORK" \
    env -i PATH="$PATH" HOME="$WORK" TMPDIR="$WORK/tmp" TERM="$term" LANG=C.UTF-8 "$@" \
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

# kv_run_cleared COMMAND: as kv_run, on a screen cleared of the command line
# too, so that kv_left_behind sees only what COMMAND left.
kv_run_cleared() { kv_type "clear; $1; echo EXIT:\$?"; }

# kv_wait_exit [STATUS]: until the shell has printed the status, which it
# sets in STATUS; fails when it is not STATUS.
kv_wait_exit() {
  local i
  for ((i = 0; i < 200; i++)); do
    STATUS=$(kv_lines | sed -n 's/^EXIT:\([0-9][0-9]*\)$/\1/p' | tail -1)
    if [ -n "$STATUS" ]; then
      [ -z "${1:-}" ] || [ "$STATUS" = "$1" ] || kv_fail "exit status is not $1"
      return 0
    fi
    sleep 0.05
  done
  kv_fail "the program did not end"
}

# The lines the pane holds, trailing blanks and blank lines dropped.
kv_lines() {
  kv_screen | awk '{ sub(/ +$/, ""); line[NR] = $0 }
    END { n = NR; while (n > 0 && line[n] == "") n--
          for (i = 1; i <= n; i++) print line[i] }'
}

# What the program left on the terminal: the lines above "EXIT:" (after
# kv_run_cleared).
kv_left_behind() { kv_lines | sed '/^EXIT:/,$d'; }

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

# kv_key KEY...: sends keys and waits until the screen (with its colours)
# has changed, so that the next check sees what they did.
kv_key() {
  local before i
  before=$(tm capture-pane -p -e)
  tm send-keys "$@"
  for ((i = 0; i < 200; i++)); do
    [ "$(tm capture-pane -p -e)" != "$before" ] && return 0
    sleep 0.05
  done
  kv_fail "nothing changed after the key $*"
}

# kv_terminal_gone PID WHAT: the terminal goes away (its server is killed);
# fails with WHAT unless PID has ended within 5 s.
kv_terminal_gone() {
  local i
  tm kill-server
  for ((i = 0; i < 100; i++)); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05
  done
  kill -9 "$1"
  kv_fail "$2"
}

# Code page 866 with CR LF line ends, from UTF-8 lines.
kv_cp866() {
  python3 -c 'import sys; sys.stdout.buffer.write("".join(l + "\r\n" for l in sys.stdin.read().split("\n")[:-1]).encode("cp866"))'
}

# kv_resize COLS ROWS: the window takes that size; waits until the pane has.
kv_resize() {
  local i
  tm resize-window -x "$1" -y "$2"
  for ((i = 0; i < 100; i++)); do
    [ "$(kv_flag pane_width)x$(kv_flag pane_height)" = "$1x$2" ] && return 0
    sleep 0.05
  done
  kv_fail "the pane never became $1x$2"
}

# kv_matches CASE [ROWS COLS]: the pane shows the screen and attributes of
# the scenario case (a folder under tests/scenarios) in 16 colours, waiting
# up to 2 s for the program to get there.
kv_matches() {
  local case_dir=$SOURCE_DIR/tests/scenarios/$1 i
  shift
  for ((i = 0; i < 40; i++)); do
    tm capture-pane -p -e -N >"$WORK/capture"
    python3 "$HERE/screen_check.py" 16 "$case_dir/screen" "$case_dir/attrs" \
      "$@" <"$WORK/capture" >"$WORK/check" && return 0
    sleep 0.05
  done
  cat "$WORK/check"
  kv_fail "not the screen of $case_dir at $(kv_flag window_width)x$(kv_flag window_height)"
}
