#!/usr/bin/env bash
# End to end under Xvfb: the player starts against the substitute server on loopback, looks the
# site name up once and stores it, shows its main window captioned with it, and loads both menu
# pages at the 3-second tick. Usage: player_start.sh <bin folder>
set -euo pipefail
BIN=$1
WORK=$(mktemp -d)
REMOVE_WORK_WHEN_PASSED=1
source "$(dirname "$0")/../../scripts/lib/player_env.sh"
start_vodserver
prepare_installation

start_xvfb
start_player
# The menu pages come at the 3-second tick after the window shows; an instrumented build on a
# busy machine takes several seconds longer to get there.
for _ in $(seq 300); do grep -q new_movie.do "$WORK/requests.jsonl" 2>/dev/null && break; sleep 0.1; done
sleep 1
xwininfo -root -tree > "$WORK/windows.txt"
kill "$PLAYER_PID"; wait "$PLAYER_PID" 2>/dev/null || true

fail() { echo "FAIL: $*"; echo "--- player log"; cat "$WORK/rvmc.log"; exit 1; }
grep -q "main window shown" "$WORK/rvmc.log" || fail "the main window was not shown"
grep -q '"Lodgeview TV  \[한빛모텔\]"' "$WORK/windows.txt" || fail "no window captioned with the site name"
grep -q 'NM_SITE=한빛모텔' "$NESTGATE_REGISTRY" || fail "site name not stored"
log=$(grep -o '"path":"[^"]*"\|"cmd":"[^"]*"' "$WORK/requests.jsonl" | tr '\n' ' ')
for expected in '"cmd":"IF-SCS-17"' '"path":"/ZUVU_MS/pc/movie.do"' '"path":"/ZUVU_MS/pc/new_movie.do"'; do
  case "$log" in *"$expected"*) ;; *) fail "server never saw $expected: $log" ;; esac
done
echo "player started, site stored, menu pages loaded"
