#!/usr/bin/env bash
# Builds kvedit and runs every test: unit tests, scenario fixtures and
# terminal (tmux) tests; then the unit and scenario tests again under the
# address and undefined-behaviour sanitizers, the fuzzers (loader and key
# decoder) for a bounded time, and the soak test with a time bound.
set -euo pipefail
cd "$(dirname "$0")"
# The run's total time, at the end of a run that passed or failed.
trap 'echo "== total time: $((SECONDS / 60)) min $((SECONDS % 60)) s"' EXIT
scripts/deps.sh
jobs=$(nproc)
leaks_before=$(tests/leak_check.sh before)

echo "== build and test"
# The options in full: run-examples.sh configures the same folder without tests.
# Warnings are errors here, so that none lands.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVEDIT_TESTS=ON \
  -DKVEDIT_BENCH=ON -DKVEDIT_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

echo "== terminal harness self-tests"
python3 -m unittest discover -s bench/harness

echo "== sanitizer build: unit and scenario tests"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKVEDIT_SANITIZE=ON \
  -DKVEDIT_TESTS=ON -DKVEDIT_BENCH=OFF -DKVEDIT_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" -L 'unit|scenario')

if [ -x tests/fuzz/run.sh ]; then
  # The targets run side by side for the bound; their output goes to logs in
  # build-fuzz, one summary line each here.
  echo "== fuzzers (bounded)"
  tests/fuzz/run.sh "${KVEDIT_FUZZ_SECONDS:-60}"
fi

if [ -x tests/soak/soak.sh ]; then
  echo "== soak (bounded)"
  tests/soak/soak.sh --seconds "${KVEDIT_SOAK_SECONDS:-120}" --kvedit build-asan/kvedit
fi
tests/leak_check.sh after "$leaks_before"
echo "== all tests passed"
