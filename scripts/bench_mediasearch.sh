#!/usr/bin/env bash
# The local media search's walk next to find over the same tree: 100,000 files in 10,000
# folders (100 folders of 99 sub-folders, 10 files in each folder, 2 of the 10 names matching
# the extension list, one of them in upper case), in a temporary folder. Both run as whole
# processes, alternating, the order swapped every run, with the file system's caches warm (one
# run of each first). Usage: bench_mediasearch.sh [runs (default 9)]. Needs a build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-9}
BENCH=$PWD/build/bench/bench_mediasearch
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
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
run_find() { local t=$(date +%s%N); find "$ROOT" -type f > /dev/null; ms "$t"; }
run_walk() { local t=$(date +%s%N); "$BENCH" "$ROOT" "$WORK" "${EXTENSIONS[@]}" > "$WORK/walk.out"; ms "$t"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

run_find > /dev/null
run_walk > /dev/null
: > "$WORK/find.ms"
: > "$WORK/walk.ms"
for i in $(seq 1 "$RUNS"); do
  if (( i % 2 )); then
    run_find >> "$WORK/find.ms"; run_walk >> "$WORK/walk.ms"
  else
    run_walk >> "$WORK/walk.ms"; run_find >> "$WORK/find.ms"
  fi
  echo "run $i: find $(tail -n 1 "$WORK/find.ms") ms, walk $(tail -n 1 "$WORK/walk.ms") ms ($(cat "$WORK/walk.out"))" >&2
done
FIND=$(median < "$WORK/find.ms")
WALK=$(median < "$WORK/walk.ms")
echo "medians of $RUNS: find $FIND ms, walk $WALK ms, ratio $(awk -v w="$WALK" -v f="$FIND" 'BEGIN { printf "%.2f", w / f }') (target <= 1.5)"
