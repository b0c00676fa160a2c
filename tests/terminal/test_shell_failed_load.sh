# A file that cannot be read, from the command line (a folder of that name:
# a missing file would be a new one), and a missing control file: the
# notice, then a quiet end (nothing left behind) with status 0.
source "$(dirname "$0")/lib.sh" "$1"

mkdir -p "$WORK/app" "$WORK/docs/nofile.cfg" "$WORK/config"
cp "$KVEDIT" "$WORK/app/kvedit"  # no kvedit.ctl beside this copy

check_quiet_end() {
  kv_wait_exit
  [ -z "$(kv_left_behind)" ] || kv_fail "$1: something was left on the terminal"
  [ "$STATUS" = 0 ] || kv_fail "$1: exit status is not 0"
}

kv_start tmux-256color 80 25
kv_run_cleared "cd '$WORK/docs' && $WORK/app/kvedit nofile.cfg"
kv_wait "Can't read the file"
kv_wait "nofile.cfg"
kv_keys Enter
check_quiet_end "command line"

kv_start tmux-256color 80 25
kv_run_cleared "cd '$WORK/docs' && XDG_CONFIG_HOME=$WORK/config $WORK/app/kvedit"
kv_wait "Can't read the file"
kv_wait "kvedit.ctl"
kv_keys Enter
check_quiet_end "control file"
echo "ok"
