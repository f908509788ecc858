#!/usr/bin/env bash
# Runs every side-by-side figure of the project in one run, each through its own benchmark or
# measuring script, and writes them as one table with the machine they ran on:
#   scripts/bench_report.sh [--quick] [output]
# The output defaults to docs/PERFORMANCE.md; --quick is a trial with a few runs each, written to
# build/PERFORMANCE.quick.md unless an output is named. Needs a full build in build/
# (ninja -C build). Each script alternates its two sides run by run, so that a ratio holds while
# other work loads the machine; the load average before each figure is kept in its row.
# Sections headed "## " below the table in an existing output are notes written by hand: kept.
# The figures of a full run into docs/PERFORMANCE.md also go into README.md's summary table.
set -euo pipefail
cd "$(dirname "$0")/.."
QUICK=0
[ "${1:-}" = --quick ] && { QUICK=1; shift; }
OUT=${1:-$([ "$QUICK" = 1 ] && echo build/PERFORMANCE.quick.md || echo docs/PERFORMANCE.md)}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
if [ "$QUICK" = 1 ]; then
  REPS=3 PLAYSTART=3 SEARCH=3 OVLSYNC=3 PLAYER=3 CHAIN=2 RVSC=3 ROOMCHECK=3
else
  REPS=5 PLAYSTART=21 SEARCH=21 OVLSYNC=11 PLAYER=21 CHAIN=5 RVSC=10 ROOMCHECK=11
fi

LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
STARTED=$(date -u '+%Y-%m-%d %H:%M UTC')
COMMIT=$(git rev-parse --short HEAD)$(git diff --quiet HEAD -- . ':!docs/PERFORMANCE.md' || echo ' with local changes')

# figure NAME COMMAND...: runs one figure's command into $WORK/NAME.out, keeping the 1-minute
# load average it started under.
figure() {
  local name=$1
  shift
  echo "== $name: $*" >&2
  cut -d' ' -f1 /proc/loadavg > "$WORK/$name.load"
  if ! "$@" > "$WORK/$name.out" 2> "$WORK/$name.err"; then
    echo "$name failed:" >&2
    tail -n 20 "$WORK/$name.err" "$WORK/$name.out" >&2
    exit 1
  fi
  tail -n 3 "$WORK/$name.out" >&2
}
# summary NAME KEY: KEY's value in the summary line of a script's output.
summary() { sed -n "s/^summary .*\b$2=\([0-9.]*\).*/\1/p" "$WORK/$1.out" | tail -n 1; }
# gbench NAME BENCHMARK COLUMN: a column of the row of BENCHMARK (its name, or its name and
# "/" and arguments) in a Google Benchmark CSV output.
gbench() {
  awk -F, -v name="$2" -v column="$3" '
    { gsub(/"/, "") }
    $1 == "name" { for (i = 1; i <= NF; i++) if ($i == column) c = i }
    c && ($1 == name || index($1, name "/") == 1) { print $c; exit }' "$WORK/$1.out"
}
load_of() { cat "$WORK/$1.load"; }

# The repetitions of the cipher's benchmarks interleave at random, so that a slow spell of the
# shared machine falls on LibCipher's and OpenSSL's alike rather than on one side's block.
RUNS_GB=(--benchmark_format=csv --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true
  --benchmark_enable_random_interleaving=true)
figure cipher build/bench/bench_cipher "${RUNS_GB[@]}"
figure exchange build/bench/bench_exchange --benchmark_format=csv
figure linkwatch build/bench/bench_linkwatch --benchmark_format=csv --benchmark_filter=Paired
figure ovlsync scripts/bench_ovlsync.sh "$OVLSYNC"
figure mediasearch scripts/bench_mediasearch.sh "$SEARCH"
figure playstart scripts/bench_playstart.sh "$PLAYSTART"
figure player env RUNS="$PLAYER" scripts/measure_player.sh
figure chain env RUNS="$CHAIN" scripts/measure_chain.sh
figure rvsc env RUNS="$RVSC" scripts/measure_rvsc.sh
figure roomcheck scripts/measure_roomcheck.sh "$ROOMCHECK"
# The test command on a clean clone takes some 20 minutes: only a full run measures it.
[ "$QUICK" = 1 ] || figure testcommand scripts/measure_test_command.sh

LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)
NOTES=$(sed -n '/^## /,$p' "$OUT" 2>/dev/null || true)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
fixed() { awk -v v="$1" -v d="${2:-1}" 'BEGIN { printf "%.*f", d, v }'; }
# row FIGURE OURS REFERENCE RATIO TARGET METHOD; the README's summary keeps figure, ours, ratio
# and target.
row() {
  printf '| %s | %s | %s | %s | %s | %s |\n' "$@"
  printf '| %s | %s | %s | %s |\n' "$1" "$2" "$4" "$5" >> "$WORK/summary.md"
}

# The cipher's figures are processor time per call, which another process's load does not
# stretch; Blowfish in nanoseconds per 1024-byte call, so the ratio reads as the others (time,
# lower is better).
lib_ns=$(gbench cipher LibCipherEcb_median cpu_time) ssl_ns=$(gbench cipher OpenSslEcb_median cpu_time)
enc_us=$(gbench cipher EncipherStatusRecord_median cpu_time) dec_us=$(gbench cipher DecipherStatusRecord_median cpu_time)
ex_us=$(gbench exchange PairedExchangeAndRawGet exchange_us) curl_us=$(gbench exchange PairedExchangeAndRawGet curl_us)
lw_us=$(gbench linkwatch PairedCheckAndBareConnect check_us) bare_us=$(gbench linkwatch PairedCheckAndBareConnect bare_us)
runs_note() { echo "medians of $1, load $(load_of "$2")"; }

{
  echo "# Performance"
  echo
  echo "Every side-by-side figure of the project, taken in one run of \`scripts/bench_report.sh\`"
  [ "$QUICK" = 1 ] && echo "(quick mode: a few runs each, a trial only)"
  echo "on this machine. Ratios are ours divided by the reference, in time: lower is better."
  echo
  echo "| machine | |"
  echo "|---|---|"
  echo "| processors (\`nproc\`) | $(nproc) |"
  echo "| CPU | $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1) |"
  echo "| memory | $(awk '/^MemTotal:/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo) |"
  echo "| kernel | $(uname -sr) |"
  echo "| load average (1, 5, 15 min) | before $LOAD_BEFORE, after $LOAD_AFTER |"
  echo "| date | $STARTED |"
  echo "| commit | $COMMIT |"
  echo
  echo "The machine is a shared virtual machine: other engineers' builds, fuzzers and measurements"
  echo "run beside these, as the load averages show. Each figure alternates its two sides run by run"
  echo "(Google Benchmark figures: repetitions, or call by call in the paired ones), so the load falls"
  echo "on both alike; absolute times follow the load, ratios much less."
  echo
  row figure ours reference ratio target method
  row --- --- --- --- --- ---
  row "Blowfish ECB, 1024 bytes (\`Encrypt\`)" "$(fixed "$(awk -v n="$lib_ns" 'BEGIN { print n / 1000 }')" 2) µs" \
    "OpenSSL \`BF_ecb_encrypt\`: $(fixed "$(awk -v n="$ssl_ns" 'BEGIN { print n / 1000 }')" 2) µs" "$(ratio "$lib_ns" "$ssl_ns")" \
    "≤ 1.0 (throughput ≥ OpenSSL's)" "\`build/bench/bench_cipher --benchmark_repetitions=$REPS --benchmark_enable_random_interleaving=true\`, processor time per call, $(runs_note "$REPS repetitions" cipher)"
  row "\`EncipherText\` / \`DecipherText\` of the 11-field status record" "$(fixed "$enc_us") µs / $(fixed "$dec_us") µs" "—" "—" \
    "< 5 µs each" "the same run"
  row "service exchange IF-SCS-15 (encipher, GET, decipher, parse)" "$(fixed "$ex_us") µs" \
    "raw libcurl GET of the same address: $(fixed "$curl_us") µs" "$(ratio "$ex_us" "$curl_us")" "≤ 1.05" \
    "\`build/bench/bench_exchange\`, in-process substitute server on loopback, 2000 alternating pairs, medians of single calls, load $(load_of exchange)"
  row "OvlSync: 200 files of 1 MiB" "$(summary ovlsync ovlsync_ms) ms" "curl, the same addresses: $(summary ovlsync curl_ms) ms" \
    "$(ratio "$(summary ovlsync ovlsync_ms)" "$(summary ovlsync curl_ms)")" "≤ 1.25" \
    "\`scripts/bench_ovlsync.sh $OVLSYNC\`, $(runs_note "$OVLSYNC" ovlsync)"
  row "media search: the walk of 100,000 files" "$(summary mediasearch walk_ms) ms" "\`find -type f\`: $(summary mediasearch find_ms) ms" \
    "$(ratio "$(summary mediasearch walk_ms)" "$(summary mediasearch find_ms)")" "≤ 1.5" \
    "\`scripts/bench_mediasearch.sh $SEARCH\`, $(runs_note "$SEARCH" mediasearch)"
  row "media search: the whole process" "$(summary mediasearch process_ms) ms" "\`find -type f\`: $(summary mediasearch find_ms) ms" \
    "$(ratio "$(summary mediasearch process_ms)" "$(summary mediasearch find_ms)")" "≤ 1.5" "the same run"
  row "play start to the first picture" "$(summary playstart start_ms) ms" "bare libVLC: $(summary playstart bare_start_ms) ms" \
    "$(ratio "$(summary playstart start_ms)" "$(summary playstart bare_start_ms)")" "≤ 1.05" \
    "\`scripts/bench_playstart.sh $PLAYSTART\`, $(runs_note "$PLAYSTART" playstart)"
  row "seek (Next) to the first picture" "$(summary playstart seek_ms) ms" "bare libVLC: $(summary playstart bare_seek_ms) ms" \
    "$(ratio "$(summary playstart seek_ms)" "$(summary playstart bare_seek_ms)")" "≤ 1.0" "the same run"
  row "player start-up: process start to main window shown" "$(summary player startup_ms) ms" \
    "minimal Qt WebEngine program: $(summary player minimal_startup_ms) ms" \
    "$(ratio "$(summary player startup_ms)" "$(summary player minimal_startup_ms)")" "≤ 1.1" \
    "\`RUNS=$PLAYER scripts/measure_player.sh\`, $(runs_note "$PLAYER" player)"
  row "player memory, three panes loaded (PSS, all processes)" "$(summary player pss_mib) MiB" \
    "minimal Qt WebEngine program: $(summary player minimal_pss_mib) MiB" \
    "$(ratio "$(summary player pss_mib)" "$(summary player minimal_pss_mib)")" "≤ 1.15" "the same run, after the last start"
  row "start-up chain: \`RVSC\` start to the player's main window shown" "$(summary chain chain_ms) ms" "—" "—" "< 2000 ms" \
    "\`RUNS=$CHAIN scripts/measure_chain.sh\`, $(runs_note "$CHAIN" chain)"
  row "\`RVSC\`: start to the updater started" "$(summary rvsc rvsc_ms) ms" "—" "—" "none set" \
    "\`RUNS=$RVSC scripts/measure_rvsc.sh\`, $(runs_note "$RVSC" rvsc)"
  row "LinkWatch \`__GetNetworkAlive(3)\`" "$(fixed "$lw_us") µs" "bare TCP connect: $(fixed "$bare_us") µs" "$(ratio "$lw_us" "$bare_us")" "≤ 1.2" \
    "\`build/bench/bench_linkwatch --benchmark_filter=Paired\`, 20,000 alternating pairs, medians of single calls, load $(load_of linkwatch)"
  row "\`roomcheck\` with a healthy server" "$(summary roomcheck roomcheck_ms) ms" "—" "—" "< 2000 ms" \
    "\`scripts/measure_roomcheck.sh $ROOMCHECK\`, $(runs_note "$ROOMCHECK" roomcheck)"
  if [ "$QUICK" = 1 ]; then
    row "the README's test command on a clean clone" "not measured (--quick)" "—" "—" "≤ 20 min" "—"
  else
    row "the README's test command on a clean clone" \
      "$(awk -v s="$(summary testcommand wall_s)" 'BEGIN { printf "%d min %d s", s / 60, s % 60 }')" "—" "—" "≤ 20 min" \
      "\`scripts/measure_test_command.sh\` (commit $(sed -n 's/^commit //p' "$WORK/testcommand.out")), load $(load_of testcommand); builds' edges: Release $(summary testcommand release_s) s, AddressSanitizer $(summary testcommand asan_s) s, ThreadSanitizer $(summary testcommand tsan_s) s, fuzz $(summary testcommand fuzz_s) s; $(summary testcommand user_s) s user and $(summary testcommand system_s) s system time"
  fi
  echo
  echo "The README explains each figure: what the two sides do and where the time goes."
  if [ -n "$NOTES" ]; then printf '\n%s\n' "$NOTES"; fi
} > "$OUT.new"
mv "$OUT.new" "$OUT"
echo "written: $OUT" >&2

# The README's summary, between its two markers, when the figures are the project's own.
if [ "$OUT" = docs/PERFORMANCE.md ]; then
  {
    echo "Taken $STARTED at commit $COMMIT ($(nproc) processors, load before $LOAD_BEFORE):"
    echo
    cat "$WORK/summary.md"
    echo
  } > "$WORK/summary.block"
  awk -v block="$WORK/summary.block" '
    /^<!-- end of performance summary -->$/ { skip = 0 }
    !skip { print }
    /^<!-- performance summary: / { while ((getline line < block) > 0) print line; skip = 1 }' README.md > "$WORK/README.md"
  grep -q '^<!-- end of performance summary -->$' "$WORK/README.md" || { echo "README.md has no summary markers" >&2; exit 1; }
  cp "$WORK/README.md" README.md
  echo "written: README.md (summary)" >&2
fi
