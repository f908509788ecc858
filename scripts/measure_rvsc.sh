#!/usr/bin/env bash
# Measures the server finder's fast path on this machine: RVSC with a stored server that answers
# (the substitute server on loopback), from the start of the process to the start of the updater,
# over RUNS runs (default 10) under Xvfb; median and range. The script reads the system clock
# just before it starts RVSC, and the updater's stand-in records the system clock as its first
# act, so a figure also holds the fork and exec of both programs. Needs a build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$PWD/build/bin
WORK=$(mktemp -d)
RUNS=${RUNS:-10}
source scripts/lib/player_env.sh
source scripts/lib/stats.sh
start_vodserver
prepare_installation
finder_installation
printf '[SERVER]\r\nIP=127.0.0.1\r\nPORT=%s\r\n[HTTP]\r\nPORT=%s\r\n' "$(free_udp_port)" "$VOD_PORT" > "$INST/NGTV.INI"
start_xvfb

for i in $(seq "$RUNS"); do
  start=$(date +%s%N)
  "$INST/RVSC" "Tavira Start" >> "$WORK/rvsc.log" 2>&1
  for _ in $(seq 50); do [ "$(cat "$WORK/rvau.txt" 2>/dev/null | wc -l)" -ge "$i" ] && break; sleep 0.1; done
  started=$(sed -n "${i}p" "$WORK/rvau.txt" | cut -f1)
  [ -n "$started" ] || { echo "run $i: the updater was not started" >&2; cat "$WORK/rvsc.log" >&2; exit 1; }
  echo $(( (started - start) / 1000000 )) >> "$WORK/times.txt"
done
sort -n "$WORK/times.txt" > "$WORK/sorted.txt"
median=$(median < "$WORK/times.txt")
echo "process start to updater started: median ${median} ms over $RUNS runs" \
  "(min $(head -1 "$WORK/sorted.txt"), max $(tail -1 "$WORK/sorted.txt"); runs: $(tr '\n' ' ' < "$WORK/times.txt"))"
echo "summary rvsc_ms=$median runs=$RUNS"
