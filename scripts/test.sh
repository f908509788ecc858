#!/usr/bin/env bash
# The project's test command: installs what is missing, builds, and runs every test; then
# builds again with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test once
# more, the browser, media and end-to-end tests included (only the Debian package's test, label
# "package", stays with the Release build: the package is what ships); then builds with
# ThreadSanitizer and runs all but the tests labelled "gui", whose threads are Chromium's and
# libVLC's (not built for the sanitizer; that preset builds neither those tests nor the programs
# only they use). The sanitizer builds keep line tables only (-g1): their reports name file and
# line. The threaded parts of the project (the shared Worker,
# the panel's reports, the media search, OvlSync's sync, RVSC's listener and search, LinkWatch,
# the substitute server) are tested without a display and run under both.
# The sanitizers' options come with the build (tests/sanitizer_options.cmake.in): CTest hands
# them to every test and every program a test starts. What they leave out and why: README.md
# ("Tests under the sanitizers"), tests/lsan.supp, tests/tsan.supp.
# Last, it builds the fuzz targets, replays their seed corpora and regression inputs and
# fuzzes each for a few seconds. Each build after the first runs beside the tests before it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
# The builds and test sets are CMakePresets.json's (release, asan, tsan). Each build after the
# first runs while the tests of the one before it run: most of a test's time is waiting (on a
# server, a timer, a player's picture), which leaves processors idle. The builds run at the
# lowest processor and disk priority so that the tests, some of them bound in time, get the
# machine whenever they want it; the test sets still run one at a time, as their locks
# (RESOURCE_LOCK) hold only within one CTest run.
build() { cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"; }
beside_tests() ( renice -n 19 -p "$BASHPID" >/dev/null && ionice -c 3 -p "$BASHPID" && "$@" )
tests_pid="" tests_log=""
start_tests() {
  tests_log=$(mktemp --tmpdir "lodgeview-tests-$1.XXXXXX")
  echo "== tests of $1 started (their output follows when they end)"
  ctest --preset "$1" -j "$jobs" > "$tests_log" 2>&1 &
  tests_pid=$!
}
finish_tests() {
  local status=0
  wait "$tests_pid" || status=$?
  cat "$tests_log"
  rm -f "$tests_log"
  tests_pid=""
  return "$status"
}
# A build that fails still lets the running tests end and shows their output.
trap '[ -z "$tests_pid" ] || finish_tests || true' EXIT

build release
start_tests release
beside_tests build asan
finish_tests
start_tests asan
beside_tests build tsan
finish_tests
start_tests tsan
beside_tests bash scripts/fuzz.sh --build-only
finish_tests

# Replays fuzz/corpus and fuzz/regressions, then 5 seconds of fuzzing per target, $jobs at once.
bash scripts/fuzz.sh 5 --parallel "$jobs" --work build-fuzz/runs/test
