#!/usr/bin/env bash
# Builds kvedit and runs every test: unit tests, scenario fixtures and
# terminal (tmux) tests; the terminal harness's self-tests; the unit and
# scenario tests again under the address and undefined-behaviour
# sanitizers; the fuzzers (loader and key decoder) and the soak test for a
# bounded time; the Debian package's build and check.
#
# Each stage prints one line: passed or FAILED, its time, its name, what it
# ran and its log in build-logs/, which holds the stage's whole output. A
# failed stage prints its failures under its line (the failed tests' own
# output, the build's errors, or the log's tail) and ends the run.
set -euo pipefail
cd "$(dirname "$0")"
logs=build-logs
rm -rf "$logs"
mkdir -p "$logs"
jobs=$(nproc)
leaks_before=$(tests/leak_check.sh before)

took() {
  local s=$1
  if ((s >= 60)); then
    printf '%d min %02d s' $((s / 60)) $((s % 60))
  else
    printf '%d s' "$s"
  fi
}
clock() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
# The run's total time, at the end of a run that passed or failed.
trap 'echo "== total time: $(took $SECONDS)"' EXIT

# The output of the tests ctest reports failed, from its --output-on-failure
# log: each one's result line and what follows it up to the next test's
# line, the first 10 tests at most and 150 lines each; then ctest's summary.
show_ctest() {
  awk -v file="$1" '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      show = (/\*\*\*/ && !/\*\*\*Skipped/)
      if (show && ++tests > 10) { show = 0; more = 1 }
      lines = 0
      if (show) print ""
    }
    /^ *Start +[0-9]+: / || /^[0-9]+% tests passed/ { show = 0 }
    show && ++lines <= 150 { print }
    show && lines == 151 { print "    ... (the rest in " file ")" }
    END { if (more) print "\n... more failed tests: their output is in " file }
  ' "$1"
  echo
  sed -n '/^[0-9]*% tests passed/p; /^The following tests FAILED:/,/^Errors while running CTest/p' "$1"
}

# A build's errors: ninja's FAILED blocks, or CMake's own messages.
show_build() {
  if grep -q '^FAILED: ' "$1"; then
    sed -n '/^FAILED: /,$p' "$1" | head -100
  else
    tail -40 "$1"
  fi
}

# What a passed stage adds under its line: ctest's summary, the fuzzers'
# line a target, the soak's sessions.
notes() {
  case $1 in
    test | asan-test | package) grep -E '^[0-9]+% tests passed' "$2" ;;
    fuzz) grep -E '^[a-z_]+_fuzzer: ' "$2" ;;
    soak) grep -E '^soak: [0-9]+ sessions' "$2" ;;
    deps) grep -E '^Installing: ' "$2" ;;
  esac | sed 's/^/              /'
}

# stage NAME WHAT SHOW COMMAND...: runs COMMAND, its output in
# build-logs/NAME.log, and prints the stage's line; on failure SHOW prints
# what failed from the log, and the run ends. A stage's commands are joined
# with && (set -e does not reach into a command whose status is tested).
stage() {
  local name=$1 what=$2 show=$3 start=$SECONDS status=0
  shift 3
  local log=$logs/$name.log
  # On a terminal the line says what runs until it ends.
  [ -t 1 ] && printf 'running %5s  %-10s %s' "" "$name" "$what"
  "$@" >"$log" 2>&1 </dev/null || status=$?
  [ -t 1 ] && printf '\r\033[K'
  local line
  line=$(printf '%5s  %-10s %s  [%s]' "$(clock $((SECONDS - start)))" "$name" \
    "$what" "$log")
  if ((status == 0)); then
    echo "passed $line"
    notes "$name" "$log" || true  # grep finds none
    return
  fi
  echo "FAILED $line"
  "$show" "$log" | sed "s/^./  &/" || true
  echo "== $name failed (status $status); its whole output is in $log"
  exit 1
}
tail40() { tail -40 "$1"; }
tail60() { tail -60 "$1"; }
# A fuzzer's finding: run.sh's summary lines and the tails of the failed
# targets' logs, which it prints after them.
show_fuzz() {
  if grep -q '^--- the end of ' "$1"; then
    grep -E '^[a-z_]+_fuzzer: ' "$1"
    sed -n '/^--- the end of /,$p' "$1" | head -150
  else
    tail -60 "$1"
  fi
}

build() { # build DIR CMAKE-OPTION...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" && cmake --build "$dir" -j "$jobs"
}
ctest_in() { # ctest_in DIR CTEST-OPTION...
  local dir=$1
  shift
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs" "$@")
}

echo "== kvedit tests: one line a stage, each stage's whole output in its log"
# The leak check takes its first look before anything runs.
if [ -x tests/leak_check.sh ]; then
  stage leak-start "tests/leak_check.sh before" tail40 tests/leak_check.sh before
fi
stage deps "scripts/deps.sh" tail40 scripts/deps.sh

# Warnings are errors here, so that none lands. run-examples.sh configures
# the same folder as Release without the tests.
stage build "build/ RelWithDebInfo, -Werror" show_build \
  build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVEDIT_TESTS=ON \
  -DKVEDIT_BENCH=ON -DKVEDIT_WERROR=ON
stage test "ctest -LE package in build/" show_ctest \
  ctest_in build -LE package

stage harness "python3 -m unittest bench/harness" tail40 \
  python3 -m unittest discover -s bench/harness

stage asan-build "build-asan/ Debug, ASan+UBSan" show_build \
  build build-asan -DCMAKE_BUILD_TYPE=Debug -DKVEDIT_SANITIZE=ON \
  -DKVEDIT_TESTS=ON -DKVEDIT_BENCH=OFF -DKVEDIT_WERROR=ON
asan_test() {
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest_in build-asan -L 'unit|scenario'
}
stage asan-test "ctest -L 'unit|scenario' in build-asan/" show_ctest asan_test

# The targets run side by side for the bound; each worker's output is in
# build-fuzz/fuzz-TARGET.N.log, and on a finding the tails are in the log.
if [ -x tests/fuzz/run.sh ]; then
  fuzz_seconds=${KVEDIT_FUZZ_SECONDS:-60}
  stage fuzz "tests/fuzz/run.sh $fuzz_seconds" \
    show_fuzz tests/fuzz/run.sh "$fuzz_seconds"
fi

if [ -x tests/soak/soak.sh ]; then
  soak_seconds=${KVEDIT_SOAK_SECONDS:-120}
  stage soak "tests/soak/soak.sh --seconds $soak_seconds" \
    tail60 tests/soak/soak.sh --seconds "$soak_seconds" --kvedit build-asan/kvedit
fi

lintian=", lintian"
command -v lintian >/dev/null || lintian=" (lintian not installed)"
stage package "ctest -L package: scripts/package.sh$lintian" \
  show_ctest ctest_in build -L package

# The leak check's last look, after every stage.
if [ -x tests/leak_check.sh ]; then
  stage leak-end "tests/leak_check.sh after" tail40 tests/leak_check.sh after
fi
tests/leak_check.sh after "$leaks_before"
echo "== all tests passed"
