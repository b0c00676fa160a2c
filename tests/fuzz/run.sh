#!/bin/bash
# Builds the fuzz targets (the loader, the key decoder, load-edit-save round
# trips) with clang in their own build directory and runs them side by side
# for a bounded time (seconds, default 60), the document targets seeded from
# the scenario fixtures and the corpus. Each worker's output goes to a log in
# the build directory; one summary line a target is printed. Any finding
# fails the run.
#   tests/fuzz/run.sh [SECONDS]
set -euo pipefail
seconds=${1:-60}
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${KVEDIT_FUZZ_BUILD:-$repo/build-fuzz}
targets="load_fuzzer keydecode_fuzzer roundtrip_fuzzer"

echo "building the fuzz targets in $build"
cmake -S "$repo" -B "$build" -G Ninja -DKVEDIT_FUZZ=ON -DKVEDIT_BENCH=OFF \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" --target $targets >"$build/fuzz-build.log" 2>&1 ||
  { cat "$build/fuzz-build.log"; exit 1; }

seeds=$(mktemp -d "$build/fuzz-seeds.XXXXXX")
keyseeds=$(mktemp -d "$build/fuzz-keyseeds.XXXXXX")
trap 'rm -rf "$seeds" "$keyseeds"' EXIT
n=0
for f in "$repo"/tests/scenarios/*/*/*/in "$repo"/tests/corpus/*; do
  [ -f "$f" ] || continue
  n=$((n + 1))
  cp "$f" "$seeds/seed$n"
done
# The key decoder's seeds: terminal replies, reports and keys.
n=0
while IFS= read -r line; do
  case $line in '#'* | '') continue ;; esac
  n=$((n + 1))
  printf '%b' "$line" >"$keyseeds/seed$n"
done <"$repo/tests/fuzz/keydecode_seeds.txt"

# Inputs are capped: large documents (no limit but memory) are the unit
# tests' business; small inputs keep thousands a second. The round
# trip runs the editor on every input, the loader reads each input in five
# ways; they have two workers each sharing the target's corpus, so that each
# passes some 4 x 10^4 inputs in a minute.
max_len() {
  case $1 in load_fuzzer) echo 4096 ;; roundtrip_fuzzer) echo 1024 ;; *) echo 256 ;; esac
}
workers() { case $1 in keydecode_fuzzer) echo 1 ;; *) echo 2 ;; esac; }

echo "fuzzing for ${seconds}s: $targets (logs: $build/fuzz-*.log)"
pids=()
for t in $targets; do
  corpus=$build/fuzz-corpus/$t
  findings=$build/fuzz-findings/$t
  rm -rf "$findings" "$build"/fuzz-"$t".*log
  mkdir -p "$corpus" "$findings"
  extra=("$seeds")
  [ "$t" = keydecode_fuzzer ] && extra=("$keyseeds")
  for ((w = 1; w <= $(workers "$t"); w++)); do
    # A crash, a sanitizer report, a failed check or a hang ends libFuzzer
    # with a non-zero status.
    "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=20 \
      -rss_limit_mb=2048 -max_len="$(max_len "$t")" -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" "${extra[@]}" \
      >"$build/fuzz-$t.$w.log" 2>&1 &
    pids+=("$!:$t")
  done
done

failed=0
declare -A status
for p in "${pids[@]}"; do
  s=0
  wait "${p%%:*}" || s=$?
  [ "$s" = 0 ] || status[${p#*:}]=$s
done
for t in $targets; do
  logs=("$build"/fuzz-"$t".*.log)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "${logs[@]}" | awk '{s += $1} END {print s + 0}')
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "${logs[@]}" | awk '{s += $1} END {print s + 0}')
  # (a target that stops on its first input has no coverage line)
  cov=$(grep -ho 'cov: [0-9]*' "${logs[@]}" | cut -d' ' -f2 | sort -n | tail -1 || true)
  found=$(find "$build/fuzz-findings/$t" -type f | wc -l)
  echo "$t: $runs inputs, $rate/s, coverage ${cov:-?} edges, $found findings"
  if [ -n "${status[$t]:-}" ] || [ "$found" != 0 ]; then
    failed=1
    for log in "${logs[@]}"; do
      echo "--- the end of $log:"
      tail -40 "$log"
    done
    find "$build/fuzz-findings/$t" -type f
  fi
done
exit $failed
