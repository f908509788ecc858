#!/usr/bin/env bash
# Measures the player on this machine under Xvfb against the substitute server:
#  - start-up: process start to the main window's first paint (the player traces it), over
#    RUNS runs (default 11), median and range; alternating with build/bench/bench_webview, a
#    minimal Qt WebEngine program (one window, one view of loading.html) that traces its window's
#    first paint the same way, which goes first every other run; both medians and their ratio;
#  - memory: after the menu pages have loaded, the proportional set size (PSS) and the resident
#    set size (RSS) summed over the player and all its descendants (the browser engine's
#    processes); the minimal program's beside it, its page loaded; neither is measured while
#    another Qt WebEngine program runs on the machine.
# The last line is the machine-readable summary that scripts/bench_report.sh reads.
# Needs a build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$PWD/build/bin
MINIMAL=$PWD/build/bench/bench_webview
WORK=$(mktemp -d)
RUNS=${RUNS:-11}
source scripts/lib/player_env.sh
source scripts/lib/stats.sh
trap 'stop_all; rm -rf "$WORK"' EXIT
start_vodserver
prepare_installation
start_xvfb

# The process $1 and all its descendants.
tree_pids() {
  local pids=$1 next=$1 pid
  while next=$(for pid in $next; do pgrep -P "$pid" || true; done | tr '\n' ' ') && [ -n "${next// }" ]; do
    pids="$pids $next"
  done
  echo $pids
}

# "PSS RSS processes", the sizes in KiB, summed over the process $1 and all its descendants.
tree_memory() {
  local pids pss=0 rss=0 p r pid
  pids=$(tree_pids "$1")
  for pid in $pids; do
    read -r p r < <(awk '/^Pss:/ {p=$2} /^Rss:/ {r=$2} END {print p + 0, r + 0}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0 0)
    pss=$((pss + p)); rss=$((rss + r))
  done
  echo "$pss $rss $(wc -w <<< "$pids")"
}

# Whether every browser engine process on this machine belongs to the program $1: another Qt
# WebEngine program shares the engine's library pages and so lowers the proportional set size of both.
alone_with_the_engine() {
  local ours others
  ours=$(tree_pids "$1" | xargs -n1 | while read -r p; do grep -qs QtWebEngineProcess "/proc/$p/cmdline" && echo "$p"; done | sort)
  others=$(pgrep -f QtWebEngineProcess | sort | comm -23 - <(echo "$ours"))
  [ -z "$others" ] || { echo "another Qt WebEngine program runs (processes $(echo $others)): memory not measured" >&2; return 1; }
}

# run_once LOG LAST COMMAND...: one start of COMMAND, its output in LOG, until it traces its
# first paint; with LAST 1 also its memory once its pages have loaded (MEMORY: "PSS RSS processes").
run_once() {
  local log=$1 last=$2
  shift 2
  : > "$log"
  "$@" > "$log" 2>&1 &
  local pid=$!
  for _ in $(seq 100); do grep -q "window shown [0-9]* ms" "$log" && break; sleep 0.1; done
  grep -q "window shown [0-9]* ms" "$log" || { echo "no first paint traced:" >&2; cat "$log" >&2; return 1; }
  if [ "$last" = 1 ]; then
    sleep 8  # the player's menu pages load at the 3-second tick; let them settle
    MEMORY=$(tree_memory "$pid")
    alone_with_the_engine "$pid" || { kill "$pid"; return 1; }
  fi
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

player() { run_once "$WORK/player$i.log" "$last" "$BIN/RVMC" 127.0.0.1 ":$VOD_PORT"; PLAYER_MEMORY=${MEMORY:-}; }
minimal() { run_once "$WORK/minimal$i.log" "$last" "$MINIMAL" "$BIN/loading.html"; MINIMAL_MEMORY=${MEMORY:-}; }
for i in $(seq "$RUNS"); do
  last=$(( i == RUNS ))
  if (( i % 2 )); then player; minimal; else minimal; player; fi
done

shown() { grep -ho "window shown [0-9]* ms" "$WORK"/$1*.log | awk '{print $3}' | sort -n; }
PLAYER=$(shown player | median) MINIMAL_MS=$(shown minimal | median)
range() { echo "$(shown "$1" | head -1) to $(shown "$1" | tail -1)"; }
RATIO=$(awk -v a="$PLAYER" -v b="$MINIMAL_MS" 'BEGIN { printf "%.2f", a / b }')
read -r pss rss n <<< "$PLAYER_MEMORY"
read -r mpss mrss mn <<< "$MINIMAL_MEMORY"
echo "start-up to first paint, medians of $RUNS: player ${PLAYER} ms ($(range player) ms), minimal Qt WebEngine program ${MINIMAL_MS} ms ($(range minimal) ms), ratio $RATIO (target at most 1.1)"
echo "memory: player $n processes, PSS $((pss / 1024)) MiB, RSS $((rss / 1024)) MiB; minimal program $mn processes, PSS $((mpss / 1024)) MiB, RSS $((mrss / 1024)) MiB (target: the player's PSS at most 1.15 times the minimal program's)"
echo "summary startup_ms=$PLAYER minimal_startup_ms=$MINIMAL_MS pss_mib=$((pss / 1024)) minimal_pss_mib=$((mpss / 1024)) runs=$RUNS"
