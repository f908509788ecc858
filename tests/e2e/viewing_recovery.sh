#!/usr/bin/env bash
# End to end under Xvfb with the real player against the substitute server on loopback, whose
# menu column plays a title by itself (autoplay switch): the player is killed (kill -9) in the
# middle of the movie and started again. The second start reports the viewing ended
# (IF-SCS-15 ST_PLAY 30 with the first start's DT_PLAY_START and its last position) within 10 s,
# before the title the menu plays again is authorised, and removes the record; the new movie
# then has a record of its own.
# The player runs from an installation folder of the run's own (a copy of RVMC beside links to
# everything else of BIN), so that its viewing record is this run's alone.
# Usage: viewing_recovery.sh <bin folder>
set -euo pipefail
BUILT=$(cd "$1" && pwd)
WORK=$(mktemp -d)
REMOVE_WORK_WHEN_PASSED=1
BIN=$WORK/inst
source "$(dirname "$0")/../../scripts/lib/player_env.sh"
RECORD=$BIN/viewing.rec

fail() {
  echo "FAIL: $*"
  echo "--- requests"; print_requests
  for log in "$WORK"/rvmc*.log; do echo "--- $(basename "$log")"; cat "$log"; done
  exit 1
}

# wait_until SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds.
wait_until() {
  local tries=$(( $1 * 10 ))
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The line number of the first IF-SCS-15 after line $1 whose record holds $2 and $3; empty for none.
report_after() {
  requests_table | awk -F'\t' -v after="$1" -v a="$2" -v b="$3" \
    'NR > after && $2 == "IF-SCS-15" && index($3, a) && index($3, b) { print NR; exit }'
}
field() { sed -n "${1}p" <(requests_table) | cut -f3 | tr '|' '\n' | sed -n "s/^$2^//p"; }

mkdir -p "$BIN"
for entry in "$BUILT"/*; do
  [ "$(basename "$entry")" = RVMC ] || ln -s "$entry" "$BIN/"
done
cp "$BUILT/RVMC" "$BIN/RVMC"
trap 'status=$?; rm -f "$BIN/RVMC"; stop_all $status' EXIT

start_vodserver --autoplay M1002,delay=500
prepare_installation
start_xvfb

# 1. The movie plays; the player dies in the middle of it.
start_player
wait_for_trace "movie picture M1002 " 30 || fail "the movie did not start"
wait_until 10 test -s "$RECORD" || fail "no viewing record while the movie plays"
grep -q '^ID_MOVIE=M1002$' "$RECORD" || fail "the record does not name the movie: $(cat "$RECORD")"
playing=$(report_after 0 "ID_MOVIE^M1002|" "ST_PLAY^20")
[ -n "$playing" ] || fail "no IF-SCS-15 ST_PLAY 20 for the movie"
started=$(field "$playing" DT_PLAY_START)
sleep 1  # a moment of the movie
kill -9 "$PLAYER_PID"
wait "$PLAYER_PID" 2>/dev/null || true
[ -s "$RECORD" ] || fail "the record did not outlive the player"
mv "$WORK/rvmc.log" "$WORK/rvmc-killed.log"
[ -z "$(report_after 0 "ID_MOVIE^M1002|" "ST_PLAY^30")" ] || fail "an end was reported before the kill"

# 2. The next start reports the end first.
before=$(requests_table | wc -l)
restart=$(date +%Y%m%d%H%M%S)
begin=$(date +%s%N)
start_player
ended=
for _ in $(seq 100); do
  ended=$(report_after "$before" "ID_MOVIE^M1002|" "ST_PLAY^30")
  [ -n "$ended" ] && break
  sleep 0.1
done
took=$(( ($(date +%s%N) - begin) / 1000000 ))
seen=$(date +%Y%m%d%H%M%S)
[ -n "$ended" ] || fail "no IF-SCS-15 ST_PLAY 30 within 10 s of the new start"
echo "end of the killed viewing reported ${took} ms after the new start"
[ "$(field "$ended" DT_PLAY_START)" = "$started" ] || fail "DT_PLAY_START $(field "$ended" DT_PLAY_START), the viewing began $started"
end_stamp=$(field "$ended" DT_PLAY_END)
[[ $end_stamp =~ ^[0-9]{14}$ && ! $end_stamp < $restart && ! $end_stamp > $seen ]] ||
  fail "DT_PLAY_END $end_stamp is not the new start (between $restart and $seen)"
[ "$(field "$ended" TM_POSITION)" = "$(field "$playing" TM_POSITION)" ] || fail "TM_POSITION is not the last reported"

# The menu plays the title again: its authorisation comes after the end, and the new viewing
# has a record of its own.
wait_for_trace "movie picture M1002 " 30 || fail "the movie did not start again"
authorised=$(first_request IF-SCS-14 "ID_MOVIE^M1002" "$before")
[ "$authorised" -gt "$ended" ] || fail "the new movie was authorised (line $authorised) before the end was reported (line $ended)"
[ "$(requests_table | awk -F'\t' -v after="$before" 'NR > after && $2 == "IF-SCS-15" && index($3, "ST_PLAY^30")' | wc -l)" -eq 1 ] ||
  fail "the end was reported more than once"
wait_until 10 grep -q "^DT_PLAY_START=$(field "$(report_after "$authorised" "ID_MOVIE^M1002|" "ST_PLAY^20")" DT_PLAY_START)\$" "$RECORD" ||
  fail "the record does not hold the new viewing: $(cat "$RECORD" 2>/dev/null)"
kill "$PLAYER_PID"
wait "$PLAYER_PID" 2>/dev/null || true
echo "a killed player's viewing was reported ended at the next start, before the next movie"
