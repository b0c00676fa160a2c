#!/usr/bin/env bash
# Builds kvedit and starts it on the bundled examples (the " Files " menu).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh --run-only >/dev/null
# A first build takes a few seconds: say so, and show the build's progress.
echo "Building kvedit in build/ ..."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVEDIT_TESTS=OFF \
  -DKVEDIT_BENCH=OFF >/dev/null
cmake --build build
exec build/kvedit "$@"
