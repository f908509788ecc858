#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, clang-14, AddressSanitizer and UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs each for the given number of seconds, starting from its seed corpus
# (fuzz/corpus/<target>) and its regression inputs (fuzz/regressions/<target>), which are all
# replayed first. Prints per target the executions, executions per second, coverage (cov: and
# ft:), the corpus it ended with and its crashes. Fails when a target crashes, leaks, reports
# undefined behaviour, runs out of time or memory on one input, or does not finish.
#
#   scripts/fuzz.sh [SECONDS] [--parallel N] [--work DIR] [TARGET...]
#   scripts/fuzz.sh --build-only
#
# SECONDS (default 60) is each target's -max_total_time. --parallel N runs the targets in waves
# of N started together (default 1: one after another). New corpus inputs, crash inputs and logs
# go to DIR/<target> (default DIR build-fuzz/runs/<time>), never into the repository, and a run
# starts each target's folder afresh; the summary table is DIR/summary.md. Without TARGET names every target runs.
# --build-only builds the targets and runs none.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=60
parallel=1
work=""
build_only=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --parallel) parallel=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --build-only) build_only=1; shift ;;
    -h|--help) sed -n '2,18p' "$0"; exit 0 ;;
    [0-9]*) seconds=$1; shift ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ "$parallel" -ge 1 ] || { echo "fuzz: --parallel needs a count of at least 1" >&2; exit 2; }

# The build: clang with libFuzzer, in a folder of its own. Line tables are all the reports need
# (file:line in every frame) and cost less to compile than full debug information.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f build-fuzz/CMakeCache.txt ]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
    -DLODGEVIEW_FUZZ=ON -DLODGEVIEW_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
fi
cmake --build build-fuzz --target fuzz -j "$(nproc)"
[ "$build_only" = 0 ] || exit 0

if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi
for t in "${targets[@]}"; do
  [ -x "build-fuzz/fuzz/fuzz_$t" ] || { echo "fuzz: no target $t" >&2; exit 2; }
done

work=${work:-build-fuzz/runs/$(date -u +%Y%m%dT%H%M%SZ)}
mkdir -p "$work"
work=$(cd "$work" && pwd)

# The dictionary of a target, when it has one.
dictionary() {
  case "$1" in
    service_reply|ad_list) echo "$root/fuzz/dict/xml_reply.dict" ;;
    *) [ -f "$root/fuzz/dict/$1.dict" ] && echo "$root/fuzz/dict/$1.dict" ;;
  esac
  return 0
}

# Files the targets write (INI files, media lists) go to memory when it can: a write syncs.
scratch_tmp=/dev/shm
[ -d "$scratch_tmp" ] && [ -w "$scratch_tmp" ] || scratch_tmp=$work

run_target() {
  local t=$1 dir=$work/$1
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  local seeds=("$root/fuzz/corpus/$t")
  [ -d "$root/fuzz/regressions/$t" ] && seeds+=("$root/fuzz/regressions/$t")
  local dict options=()
  dict=$(dictionary "$t")
  [ -n "$dict" ] && options+=("-dict=$dict")
  # The first folder receives the new inputs; the seeds are only read.
  TMPDIR=$scratch_tmp timeout -k 10 $((seconds + 120)) "$root/build-fuzz/fuzz/fuzz_$t" \
    -max_total_time="$seconds" -print_final_stats=1 -timeout=25 -rss_limit_mb=2048 \
    -artifact_prefix="$dir/artifacts/" "${options[@]}" "$dir/corpus" "${seeds[@]}" >"$dir/log" 2>&1 \
    && echo 0 >"$dir/rc" || echo $? >"$dir/rc"
}

# Waves of $parallel targets, each wave started together.
start=$(date -u +%s)
for ((i = 0; i < ${#targets[@]}; i += parallel)); do
  wave=("${targets[@]:i:parallel}")
  echo "fuzz: ${seconds} s each: ${wave[*]}" >&2
  for t in "${wave[@]}"; do run_target "$t" & done
  wait
done
elapsed=$(( $(date -u +%s) - start ))

# The figures of each run, from libFuzzer's final statistics and its last status line.
stat() { sed -n "s/^stat::$2: *//p" "$1" | tail -1; }
failed=()
{
  echo "| target | executions | exec/s | cov | ft | corpus (inputs/bytes) | new inputs | crashes |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|"
  for t in "${targets[@]}"; do
    dir=$work/$t
    status=$(grep -E '^#[0-9]+.*cov: ' "$dir/log" | tail -1 || true)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$status")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$status")
    corpus=$(sed -n 's/.* corp: \([0-9]*\/[0-9]*[bKM]*\).*/\1/p' <<<"$status")
    new=$(find "$dir/corpus" -type f | wc -l)
    crashes=$(find "$dir/artifacts" -type f | wc -l)
    if [ "$(cat "$dir/rc")" != 0 ] || [ "$crashes" != 0 ]; then
      failed+=("$t")
    fi
    echo "| $t | $(stat "$dir/log" number_of_executed_units) | $(stat "$dir/log" average_exec_per_sec) | ${cov:-?} | ${ft:-?} | ${corpus:-?} | $new | $crashes |"
  done
} >"$work/summary.md"
cat "$work/summary.md"
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, $parallel at once, ${elapsed} s in all; logs and new inputs in $work" >&2

if [ ${#failed[@]} -gt 0 ]; then
  for t in "${failed[@]}"; do
    echo "fuzz: $t FAILED (exit $(cat "$work/$t/rc")); its report:" >&2
    grep -E -A25 '^==[0-9]+==|runtime error|ERROR: libFuzzer' "$work/$t/log" | head -40 >&2 || tail -20 "$work/$t/log" >&2
    find "$work/$t/artifacts" -type f -printf 'fuzz: input %p\n' >&2
  done
  exit 1
fi
