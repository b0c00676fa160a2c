# An installed program has no kvedit.ctl beside it: the user's
# $XDG_CONFIG_HOME/kvedit/kvedit.ctl is read, or ~/.config/kvedit/kvedit.ctl.
source "$(dirname "$0")/lib.sh" "$1"

mkdir -p "$WORK/prefix/bin" "$WORK/docs" "$WORK/xdg/kvedit" \
  "$WORK/home/.config/kvedit"
cp "$KVEDIT" "$WORK/prefix/bin/kvedit"
printf '%s\n' '; mail' 'Address 2:5020/9999' | kv_cp866 >"$WORK/docs/mail.cfg"
echo 'mail.cfg   From XDG_CONFIG_HOME' | kv_cp866 >"$WORK/xdg/kvedit/kvedit.ctl"
echo 'mail.cfg   From HOME' | kv_cp866 >"$WORK/home/.config/kvedit/kvedit.ctl"

run() {  # run ENV-ASSIGNMENTS DESCRIPTION
  kv_start tmux-256color 80 25
  kv_run_cleared "cd '$WORK/docs' && env $1 $WORK/prefix/bin/kvedit"
  kv_wait "mail.cfg   $2"
  kv_keys Enter
  kv_wait "Edit: mail.cfg"
  kv_keys Escape
  kv_wait_gone "Edit: mail.cfg"
  kv_keys Escape
  kv_wait_exit
  [ "$STATUS" = 0 ] || kv_fail "$2: exit status is not 0"
}

run "HOME=$WORK/home XDG_CONFIG_HOME=$WORK/xdg" "From XDG_CONFIG_HOME"
run "-u XDG_CONFIG_HOME HOME=$WORK/home" "From HOME"
echo "ok"
