#!/usr/bin/env bash
# OvlSync's downloads next to curl, under Xvfb against the substitute server on loopback.
# Usage: bench_ovlsync.sh [runs (default 5)]. Needs a build in build/ (OvlSync, vodserver and the
# player's stand-in build/tests/standins/RVMC).
#
# The server lists 200 files of 1 MiB. Each run times, alternating which goes first:
#  - OvlSync: a fresh installation with a new list; the sync window shows and updates its bars
#    while the worker fetches the 200 files one after another into adv_tmp and swaps them in.
#    The figure is the program's own "sync done in N ms" (from the worker's start to the end
#    of the sync handled on the user-interface thread); the whole program's run, list request
#    and start included, is shown beside it.
#  - curl: one curl process fetching the same 200 addresses one after another into files.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$PWD/build/bin
RUNS=${1:-5}
WORK=$(mktemp -d)
source scripts/lib/player_env.sh
source scripts/lib/ovlsync_env.sh
source scripts/lib/stats.sh
trap 'stop_all; rm -rf "$WORK"' EXIT

mkdir -p "$WORK/pictures/BENCH"
for i in $(seq -w 0 199); do head -c 1048576 /dev/urandom > "$WORK/pictures/BENCH/file$i.bin"; done
start_vodserver --adv "$WORK/pictures"
prepare_ovlsync build/tests/standins/RVMC
start_xvfb
mapfile -t urls < <(curl -s "http://127.0.0.1:$VOD_PORT/ZUVU_SCS/adv.do?CMD=IF-ADV-01&C=20&V=01" |
  grep -o '<NM_URL>[^<]*' | sed 's/<NM_URL>//')
[ "${#urls[@]}" = 200 ] || { echo "the list holds ${#urls[@]} files, not 200" >&2; exit 1; }
curl_args=()
for i in "${!urls[@]}"; do curl_args+=(-o "$WORK/curl/$i.bin" "${urls[$i]}"); done

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
run_ovlsync() {
  rm -rf "$INST/adv" "$INST/adv_tmp" "$INST/RVMC.args"
  ovlsync_ini
  local start
  start=$(now_ms)
  "$INST/OvlSync" A B 2> "$WORK/ovlsync.err"
  whole=$(( $(now_ms) - start ))
  sync=$(sed -n 's/.*sync done in \([0-9]*\) ms, new set complete.*/\1/p' "$WORK/ovlsync.err")
  [ -n "$sync" ] && [ "$(find "$INST/adv/logo" -type f | wc -l)" = 200 ] || { echo "OvlSync failed" >&2; tail -20 "$WORK/ovlsync.err" >&2; exit 1; }
}
run_curl() {
  rm -rf "$WORK/curl" && mkdir "$WORK/curl"
  local start
  start=$(now_ms)
  curl -s --fail "${curl_args[@]}"
  fetch=$(( $(now_ms) - start ))
}

printf '%-4s %14s %18s %10s\n' run "OvlSync sync" "(whole program)" curl
syncs=() fetches=()
for run in $(seq "$RUNS"); do
  if (( run % 2 )); then run_ovlsync; run_curl; else run_curl; run_ovlsync; fi
  syncs+=("$sync") fetches+=("$fetch")
  printf '%-4s %11s ms %15s ms %7s ms\n' "$run" "$sync" "$whole" "$fetch"
done
ms=$(printf '%s\n' "${syncs[@]}" | median) mc=$(printf '%s\n' "${fetches[@]}" | median)
echo "medians: OvlSync $ms ms, curl $mc ms, ratio $(awk -v a="$ms" -v b="$mc" 'BEGIN { printf "%.2f", a / b }') (target at most 1.25)"
echo "summary ovlsync_ms=$ms curl_ms=$mc runs=$RUNS"
