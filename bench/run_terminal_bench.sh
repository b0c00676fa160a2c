#!/usr/bin/env bash
# Terminal measurement of kvedit beside nano, vim, mcedit and micro.
# Installs the peers from Debian's packages (one 'apt-get update' first, sudo
# when not root), builds kvedit Release, runs the harness and prints the
# table; the same tables go as Markdown to the file given with -o.
#
#   bench/run_terminal_bench.sh [-o FILE] [--sizes 25,43,50] [--runs 5]
#                               [other options of harness/term_bench.py]
# BUILD_DIR (default build-bench) is where kvedit is built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
out="$build/terminal_bench.md"
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -o) out="$2"; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done

packages=(nano vim mc micro python3 cmake ninja-build g++ libncurses-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKVEDIT_TESTS=OFF -DKVEDIT_BENCH=OFF >/dev/null
cmake --build "$build" --target kvedit >/dev/null

mkdir -p "$(dirname "$out")"
python3 "$root/bench/harness/term_bench.py" --kvedit "$build/kvedit" \
  --markdown "$out" "${args[@]}"
echo "Tables written to $out" >&2
