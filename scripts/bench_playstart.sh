#!/usr/bin/env bash
# Play start and seek of the player next to a bare libVLC program (bench/bench_playstart.cpp),
# under Xvfb. Usage: bench_playstart.sh [runs (default 11)]. Needs a build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$PWD/build/bin
WORK=$(mktemp -d)
source scripts/lib/player_env.sh
prepare_installation
start_xvfb
# libVLC and the player trace on standard error; only the progress is shown.
if ! build/bench/bench_playstart "${1:-11}" 2> "$WORK/bench.err"; then
  tail -n 20 "$WORK/bench.err" >&2
  exit 1
fi
grep '^run ' "$WORK/bench.err" | tail -n 1 >&2
