#!/bin/bash
# Builds the loader's fuzzer with clang in its own build directory and runs
# it for a bounded time (seconds, default 60), seeded from the scenario
# fixtures and the corpus. Any finding fails the run.
#   tests/fuzz/run.sh [SECONDS]
set -euo pipefail
seconds=${1:-60}
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${KVEDIT_FUZZ_BUILD:-$repo/build-fuzz}

cmake -S "$repo" -B "$build" -G Ninja -DKVEDIT_FUZZ=ON -DKVEDIT_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target load_fuzzer

seeds=$build/fuzz-seeds
work=$build/fuzz-corpus
rm -rf "$seeds"
mkdir -p "$seeds" "$work"
n=0
for f in "$repo"/tests/scenarios/*/*/in "$repo"/../shared/corpus/*; do
  [ -f "$f" ] || continue
  n=$((n + 1))
  cp "$f" "$seeds/seed$n"
done
echo "fuzzing LoadVC for ${seconds}s from $n seeds"

cd "$build"
# Files on tmpfs: syncing them costs nothing.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
# A crash, a sanitizer report, a failed check or a hang ends libFuzzer
# with a non-zero status, and set -e passes it on.
./tests/fuzz/load_fuzzer -max_total_time="$seconds" -timeout=20 \
  -rss_limit_mb=2048 -max_len=140000 -print_final_stats=1 \
  -artifact_prefix="$build/" "$work" "$seeds"
