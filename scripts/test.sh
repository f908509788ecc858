#!/usr/bin/env bash
# The project's test command: installs what is missing, builds, and runs every test; then
# builds the tests again with AddressSanitizer and UndefinedBehaviorSanitizer, and once more
# with ThreadSanitizer, and runs them (all but those labelled "gui", whose browser engine and
# media player are not built for the sanitizers); last, builds the fuzz targets, replays their
# seed corpora and regression inputs and fuzzes each for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLODGEVIEW_SANITIZE=ON -DLODGEVIEW_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE gui

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLODGEVIEW_SANITIZE=thread -DLODGEVIEW_BENCHMARKS=OFF >/dev/null
cmake --build build-tsan -j "$jobs"
TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp" ctest --test-dir build-tsan --output-on-failure -j "$jobs" -LE gui

# Replays fuzz/corpus and fuzz/regressions, then 5 seconds of fuzzing per target, $jobs at once.
bash scripts/fuzz.sh 5 --parallel "$jobs" --work build-fuzz/runs/test
