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
# fuzzes each for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
# The builds and test sets are CMakePresets.json's (release, asan, tsan).
for preset in release asan tsan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

# Replays fuzz/corpus and fuzz/regressions, then 5 seconds of fuzzing per target, $jobs at once.
bash scripts/fuzz.sh 5 --parallel "$jobs" --work build-fuzz/runs/test
