#!/usr/bin/env bash
# Times the README's test command as CI runs it (.ci/run with CI=true) on a clean clone of the
# commit checked out here, in a folder of its own that is removed afterwards. Meant for an
# otherwise idle machine with the packages installed. Prints the wall and processor time, each
# build's compile and link time (the sum of its ninja edges) and each test stage's time, and a
# summary line; fails when the command fails, with the end of its output.
#   scripts/measure_test_command.sh
set -euo pipefail
cd "$(dirname "$0")/.."
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

git clone -q --no-checkout . "$WORK/clone"
git -C "$WORK/clone" checkout -q "$(git rev-parse HEAD)"
echo "commit $(git -C "$WORK/clone" rev-parse --short HEAD)"
start=$(date +%s)
if ! (cd "$WORK/clone" && CI=true /usr/bin/time -f '%U %S' -o "$WORK/time" bash .ci/run) > "$WORK/log" 2>&1; then
  tail -n 40 "$WORK/log"
  echo "the test command failed" >&2
  exit 1
fi
wall=$(($(date +%s) - start))
read -r user system < <(tail -n 1 "$WORK/time")

edges() { awk -F'\t' 'NR > 1 { s += $2 - $1 } END { printf "%.0f", s / 1000 }' "$WORK/clone/$1/.ninja_log"; }
for build in build build-asan build-tsan build-fuzz; do
  echo "$build: $(edges "$build") s of build edges"
done
# Each test stage's time, in the order the command runs them (release, asan, tsan).
grep -E '^(== tests of|Total Test time)' "$WORK/log"
printf 'summary wall_s=%s user_s=%.0f system_s=%.0f release_s=%s asan_s=%s tsan_s=%s fuzz_s=%s\n' "$wall" "$user" \
  "$system" "$(edges build)" "$(edges build-asan)" "$(edges build-tsan)" "$(edges build-fuzz)"
