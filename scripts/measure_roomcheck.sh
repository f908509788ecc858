#!/usr/bin/env bash
# Times roomcheck with a healthy server: an installation folder of the run's own (a copy of
# build/bin/roomcheck beside links to the libraries, the page and the clip; NGTV.INI from the
# package's default) in a room as the start-up chain leaves it, the substitute server on loopback.
# Every run must pass every check. Prints the runs' wall-clock times and their median, and the medians of
# the clip's and the page's own times as roomcheck reports them.
#   scripts/measure_roomcheck.sh [runs]   (default 11)
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$PWD/build/bin
WORK=$(mktemp -d)
source scripts/lib/player_env.sh
source scripts/lib/room_env.sh
source scripts/lib/stats.sh
trap 'stop_all; rm -rf "$WORK"' EXIT
runs=${1:-11}

INST=$WORK/room/bin
mkdir -p "$INST"
cp "$BIN/roomcheck" "$INST/"
ln -s "$BIN/LibCipher.so" "$BIN/MacProbe.so" "$BIN/loading.html" "$BIN/roomcheck.ts" "$INST/"
cp package/NGTV.INI.default "$INST/NGTV.INI"
start_vodserver
prepare_room "$INST"

for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  if ! "$INST/roomcheck" > "$WORK/out" 2> /dev/null; then
    cat "$WORK/out"
    echo "a check failed" >&2
    exit 1
  fi
  echo $(( ($(date +%s%N) - start) / 1000000 ))
  sed -n 's/.*decoded in \([0-9]*\) ms.*/\1/p' "$WORK/out" >> "$WORK/clip"
  sed -n 's/.*ran its script in \([0-9]*\) ms.*/\1/p' "$WORK/out" >> "$WORK/page"
done > "$WORK/times"
echo "roomcheck, $runs runs (ms): $(tr '\n' ' ' < "$WORK/times")"
echo "median $(median < "$WORK/times") ms ($(sort -n "$WORK/times" | head -1) to $(sort -n "$WORK/times" | tail -1) ms)"
echo "  clip decoded: median $(median < "$WORK/clip") ms; page loaded: median $(median < "$WORK/page") ms"
echo "summary roomcheck_ms=$(median < "$WORK/times") runs=$runs"
