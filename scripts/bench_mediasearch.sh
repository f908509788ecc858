#!/usr/bin/env bash
# The local media search's walk next to find over the same tree: 100,000 files in 10,000
# folders (100 folders of 99 sub-folders, 10 files in each folder, 2 of the 10 names matching
# the extension list, one of them in upper case), in a temporary folder. find and
# build/bench/bench_mediasearch (one search as the pane runs it) alternate, the order swapped
# every run, with the file system's caches warm (one run of each first). find is timed as a
# process; the search by itself from its start to its last batch shown (the walk) and as a
# process (with Qt's start and the list's durable save). Usage: bench_mediasearch.sh [runs
# (default 9)]. Needs a build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-9}
BENCH=$PWD/build/bench/bench_mediasearch
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source scripts/lib/stats.sh
ROOT=$WORK/tree
EXTENSIONS=(.avi .mkv .mp4 .wmv .mpg)

mkdir -p "$ROOT"
for t in $(seq -w 0 99); do
  mkdir -p "$ROOT/d$t/"s{01..99}
done
find "$ROOT" -mindepth 1 -type d | awk '{
  n = NR
  print $0 "/clip_" n ".avi"; print $0 "/Movie " n ".MKV"; print $0 "/notes_" n ".txt"
  print $0 "/photo_" n ".jpg"; print $0 "/song_" n ".mp3"; print $0 "/README"
  print $0 "/archive_" n ".tar.gz"; print $0 "/report " n ".pdf"; print $0 "/.hidden_" n ".cfg"
  print $0 "/subtitle_" n ".srt"
}' | tr '\n' '\0' | xargs -0 touch
echo "tree: $(find "$ROOT" -type d | wc -l) folders, $(find "$ROOT" -type f | wc -l) files" >&2

ms() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
run_find() { local t=$(date +%s%N); find "$ROOT" -type f > /dev/null; ms "$t" >> "$WORK/find.ms"; }
run_search() {
  local t=$(date +%s%N)
  "$BENCH" "$ROOT" "$WORK" "${EXTENSIONS[@]}" > "$WORK/search.out"
  ms "$t" >> "$WORK/process.ms"
  awk '{ print $6 }' "$WORK/search.out" >> "$WORK/walk.ms"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

run_find
run_search
: > "$WORK/find.ms"; : > "$WORK/walk.ms"; : > "$WORK/process.ms"
for i in $(seq 1 "$RUNS"); do
  if (( i % 2 )); then run_find; run_search; else run_search; run_find; fi
  echo "run $i: find $(tail -n 1 "$WORK/find.ms") ms; search process $(tail -n 1 "$WORK/process.ms") ms: $(cat "$WORK/search.out")" >&2
done
FIND=$(median < "$WORK/find.ms")
WALK=$(median < "$WORK/walk.ms")
PROCESS=$(median < "$WORK/process.ms")
echo "medians of $RUNS: find $FIND ms; search: walk $WALK ms (ratio $(ratio "$WALK" "$FIND"), target <= 1.5), whole process $PROCESS ms (ratio $(ratio "$PROCESS" "$FIND"))"
echo "summary walk_ms=$WALK process_ms=$PROCESS find_ms=$FIND runs=$RUNS"
