#!/usr/bin/env bash
# Builds the Release kvedit in build-release/ and installs it, stripped, under
# PREFIX (default /usr/local; DESTDIR is honoured), through sudo when PREFIX
# is not writable: the binary in bin/, the man page, the control-file
# template and the examples in share/.
#   scripts/install.sh [PREFIX]
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=${1:-/usr/local}
scripts/deps.sh --run-only >/dev/null
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKVEDIT_TESTS=OFF -DKVEDIT_BENCH=OFF >/dev/null
cmake --build build-release

# The nearest folder that exists says whether sudo is needed.
target=${DESTDIR:-}$prefix
while [ ! -d "$target" ]; do target=$(dirname "$target"); done
sudo=""
[ -w "$target" ] || sudo="sudo"
$sudo env "DESTDIR=${DESTDIR:-}" cmake --install build-release --prefix "$prefix" --strip
