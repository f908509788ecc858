#!/usr/bin/env bash
# Measures the whole start-up chain on this machine under Xvfb, in an installation folder of its
# own against the substitute server on loopback: NGTV.INI names the server, which answers, and the
# installation already holds the server's ad list (a first run, not counted, fetches it and lets
# RVDM complete the player options). Over RUNS runs (default 5): from the start of RVSC to the
# first paint of the player's main window, median and range, and the share of each program.
# The script reads the system clock just before it starts RVSC; the updater's stand-in records the
# system clock as its first act; every trace line of the chain (RVDM's and OvlSync's hand-over,
# the player's first paint) is stamped with the system clock as it arrives through a pipe.
# Needs a build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$PWD/build/bin
WORK=$(mktemp -d)
RUNS=${RUNS:-5}
source scripts/lib/player_env.sh
source scripts/lib/chain_env.sh
start_vodserver
chain_installation
chain_ini 127.0.0.1 "$(free_udp_port)"
start_xvfb

# One chain run into the stamped log $1 ("<ns> <trace line>"), ended once the player has painted.
run_chain() {
  rm -f "$WORK/traces"
  mkfifo "$WORK/traces"
  python3 -c '
import sys, time
print("stamping", flush=True)
for line in iter(sys.stdin.buffer.readline, b""):
    sys.stdout.buffer.write(b"%d %s" % (time.time_ns(), line))
    sys.stdout.flush()' < "$WORK/traces" > "$1" &
  local stamper=$!
  exec 5> "$WORK/traces"
  # Python takes a while to start; lines written before it reads would be stamped late.
  for _ in $(seq 100); do [ -s "$1" ] && break; sleep 0.05; done
  date +%s%N > "$1.start"
  "$INST/RVSC" "Tavira Start" >&5 2>&5 &
  exec 5>&-
  for _ in $(seq 300); do grep -q "RVMC: main window shown" "$1" && break; sleep 0.1; done
  stop_chain
  wait "$stamper"
  grep -q "RVMC: main window shown" "$1" || { echo "the player did not show its window: $1" >&2; return 1; }
}

run_chain "$WORK/first.log"
for i in $(seq "$RUNS"); do
  sleep 1
  run_chain "$WORK/run$i.log"
  # The updater's record of this run: the last line.
  started=$(tail -n 1 "$WORK/rvau.txt" | cut -f1)
  awk -v start="$(cat "$WORK/run$i.log.start")" -v updater="$started" '
    / RVDM: started / { rvdm = $1 } / OvlSync: started / { ovlsync = $1 }
    / RVMC: main window shown / { shown = $1; own = $6 }
    END { ms = 1e6; printf "%d %d %d %d %d %d\n", (shown - start) / ms, (updater - start) / ms, (rvdm - updater) / ms,
          (ovlsync - rvdm) / ms, (shown - ovlsync) / ms, own }' "$WORK/run$i.log" >> "$WORK/times.txt"
done
grep -q '"cmd":"IF-ONS-43"' "$WORK/requests.jsonl" || { echo "the stored server was not asked" >&2; exit 1; }
[ "$(grep -c '/ZUVU_SCS/adv/' "$WORK/requests.jsonl")" -eq "$(find "$BIN/devserver-media/adv" -type f | wc -l)" ] ||
  { echo "files were fetched again: the list was not unchanged" >&2; exit 1; }

awk '
  function median(column,   n, i, j, t, v) {
    n = 0; for (i = 1; i <= NR; i++) v[++n] = row[i, column]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { for (c = 1; c <= 6; c++) row[NR, c] = $c; runs = runs " " $1; min = NR == 1 || $1 < min ? $1 : min; max = $1 > max ? $1 : max }
  END {
    printf "RVSC start to the player'"'"'s main window shown: median %d ms over %d runs (min %d, max %d; runs:%s)\n", median(1), NR, min, max, runs
    printf "  RVSC (start, quick check IF-ONS-43, window) to the updater started: median %d ms\n", median(2)
    printf "  updater stand-in and RVDM to OvlSync started: median %d ms\n", median(3)
    printf "  OvlSync (start, IF-ADV-01, same version) to RVMC started: median %d ms\n", median(4)
    printf "  RVMC started to its main window shown: median %d ms (the player'"'"'s own trace: %d ms after its process start)\n", median(5), median(6)
    printf "summary chain_ms=%d runs=%d\n", median(1), NR
  }' "$WORK/times.txt"
