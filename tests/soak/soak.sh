#!/usr/bin/env bash
# Soak test of kvedit in tmux, bounded in time: random keys, pastes and
# resizes on several documents, each session checked against a model of the
# editor and saved at the end. By default it runs a sanitizer build (address
# and undefined behaviour) and fails on any finding.
#
#   tests/soak/soak.sh [--seconds N] [--seed N] [--kvedit PATH] [--keys N]
# BUILD_DIR (default build-soak) is where the sanitizer build goes.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds=120
kvedit=""
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --kvedit) kvedit="$2"; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done

if ! command -v tmux >/dev/null || ! command -v python3 >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq tmux python3 >/dev/null
fi

if [ -z "$kvedit" ]; then
  build="${BUILD_DIR:-$root/build-soak}"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKVEDIT_SANITIZE=ON -DKVEDIT_TESTS=OFF -DKVEDIT_BENCH=OFF >/dev/null
  cmake --build "$build" --target kvedit >/dev/null
  kvedit="$build/kvedit"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/kvsoak-XXXXXX")"
logs="$work/sanitizer"
mkdir -p "$logs"
cleanup() {
  for sock in "$work"/tmux-*.sock; do
    if [ -S "$sock" ]; then tmux -S "$sock" kill-server 2>/dev/null || true; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

export ASAN_OPTIONS="log_path=$logs/asan:detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="log_path=$logs/ubsan:print_stacktrace=1:halt_on_error=1"
# The hard bound: the sessions stop starting at --seconds, the last one is
# then finished and saved.
timeout --kill-after=10 $((seconds + 180)) python3 "$root/tests/soak/soak.py" \
  --kvedit "$kvedit" --seconds "$seconds" --work "$work" \
  --sanitizer-logs "$logs" "${args[@]}"
