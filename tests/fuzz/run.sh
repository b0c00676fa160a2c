#!/bin/bash
# Builds the fuzz targets with clang in their own build directory and runs
# them side by side for a bounded time (seconds, default 60), the loader's
# seeded from the scenario fixtures and the corpus. Each target's output
# goes to a log in the build directory; one summary line a target is
# printed. Any finding fails the run.
#   tests/fuzz/run.sh [SECONDS]
set -euo pipefail
seconds=${1:-60}
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${KVEDIT_FUZZ_BUILD:-$repo/build-fuzz}
targets="load_fuzzer keydecode_fuzzer"

echo "building the fuzz targets in $build"
cmake -S "$repo" -B "$build" -G Ninja -DKVEDIT_FUZZ=ON -DKVEDIT_BENCH=OFF \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" --target $targets >"$build/fuzz-build.log" 2>&1 ||
  { cat "$build/fuzz-build.log"; exit 1; }

seeds=$(mktemp -d "$build/fuzz-seeds.XXXXXX")
trap 'rm -rf "$seeds"' EXIT
n=0
for f in "$repo"/tests/scenarios/*/*/in "$repo"/../shared/corpus/*; do
  [ -f "$f" ] || continue
  n=$((n + 1))
  cp "$f" "$seeds/seed$n"
done

# Inputs are capped: the loader's limits (131 072 bytes, 32 767 lines) are
# the unit tests' business; small inputs keep thousands a second.
max_len() { case $1 in load_fuzzer) echo 4096 ;; *) echo 256 ;; esac; }

echo "fuzzing for ${seconds}s: $targets (logs: $build/fuzz-*.log)"
pids=()
for t in $targets; do
  corpus=$build/fuzz-corpus/$t
  findings=$build/fuzz-findings/$t
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  extra=()
  [ "$t" = load_fuzzer ] && extra=("$seeds")
  # A crash, a sanitizer report, a failed check or a hang ends libFuzzer
  # with a non-zero status.
  "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=2048 -max_len="$(max_len "$t")" -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "${extra[@]}" \
    >"$build/fuzz-$t.log" 2>&1 &
  pids+=($!)
done

failed=0
i=0
for t in $targets; do
  status=0
  wait "${pids[$i]}" || status=$?
  i=$((i + 1))
  log=$build/fuzz-$t.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  found=$(find "$build/fuzz-findings/$t" -type f | wc -l)
  echo "$t: ${runs:-?} inputs, ${rate:-?}/s, coverage ${cov:-?} edges, $found findings"
  if [ "$status" != 0 ] || [ "$found" != 0 ]; then
    failed=1
    echo "--- the end of $log:"
    tail -40 "$log"
    find "$build/fuzz-findings/$t" -type f
  fi
done
exit $failed
