#!/usr/bin/env bash
# End to end under Xvfb with the real player (Qt WebEngine, libVLC) against the substitute server
# on loopback, whose menu column plays a title by itself (autoplay switch):
#  1. A title with an advertisement: the paid check and the authorisation (IF-SCS-23, IF-SCS-14),
#     the playing report (IF-SCS-15 ST_PLAY 20), the advertisement's stream, then the movie's;
#     a click on the panel's Stop button reports IF-VLC-04.
#  2. A 5-second title played to its end: the player reports IF-SCS-15 ST_PLAY 30.
# Usage: movie_play.sh <bin folder>
set -euo pipefail
BIN=$1
WORK=$(mktemp -d)
REMOVE_WORK_WHEN_PASSED=1
source "$(dirname "$0")/../../scripts/lib/player_env.sh"
command -v xdotool > /dev/null || { echo "FAIL: xdotool is missing (scripts/setup.sh installs it)"; exit 1; }

fail() {
  echo "FAIL: $*"
  echo "--- requests"; print_requests
  echo "--- player log"; cat "$WORK/rvmc.log"
  exit 1
}

wait_for_request() {
  for _ in $(seq $(( $4 * 10 ))); do
    [ "$(first_request "$1" "$2" "$3")" -gt 0 ] && return 0
    sleep 0.1
  done
  fail "no $1 request with \"$2\" within $4 s"
}

stop_player() { kill "$PLAYER_PID"; wait "$PLAYER_PID" 2>/dev/null || true; }

cat > "$WORK/catalogue.xml" <<'XML'
<catalogue site="한빛모텔" connect-count="3">
  <title id="E7001" name="짧은 영화" clip="preview.ts" ad="ad.ts"/>
  <title id="E7002" name="아주 짧은 영화" clip="ad.ts"/>
</catalogue>
XML
start_vodserver --catalogue "$WORK/catalogue.xml" --autoplay E7001,delay=500
prepare_installation
start_xvfb

# 1. Advertisement, movie, Stop.
start_player
wait_for_trace "play command E7001" 20 || fail "the menu page's play command did not reach the player"
wait_for_trace "movie picture E7001 " 30 || fail "the movie did not start"
click_stop || fail "no Stop button at the bottom of the player's window"
wait_for_request IF-VLC-04 "" 0 5
stop_player

paid=$(first_request IF-SCS-23 "ID_MOVIE^E7001")
authorised=$(first_request IF-SCS-14 "ID_MOVIE^E7001")
playing=$(first_request IF-SCS-15 "ST_PLAY^20" "$authorised")
ad=$(first_request "" "/media/ad.ts?ID_MOVIE=E7001")
movie=$(first_request "" "/media/preview.ts?ID_MOVIE=E7001")
stopped=$(first_request IF-VLC-04 "")
[ "$paid" -gt 0 ] || fail "no IF-SCS-23 for the title"
[ "$authorised" -gt "$paid" ] || fail "no IF-SCS-14 after the paid check"
[ "$playing" -gt 0 ] || fail "no IF-SCS-15 ST_PLAY 20 after the authorisation"
[ "$ad" -gt "$authorised" ] || fail "the advertisement's stream was not asked for after the authorisation"
[ "$movie" -gt "$ad" ] || fail "the movie's stream was not asked for after the advertisement's"
[ "$stopped" -gt "$movie" ] || fail "IF-VLC-04 came before the movie played"

# 2. A title played to its end.
vod_control "autoplay?id=E7002&delay=500" > /dev/null
run2=$(requests_table | wc -l)
start_player
wait_for_trace "movie picture E7002 " 20 || fail "the second title did not start"
for _ in $(seq 200); do
  ended=$(requests_table | awk -F'\t' -v after="$run2" \
    'NR > after && $2 == "IF-SCS-15" && index($3, "ID_MOVIE^E7002|") && index($3, "ST_PLAY^30") { print NR; exit }')
  [ -n "$ended" ] && break
  sleep 0.1
done
[ -n "$ended" ] || fail "no IF-SCS-15 ST_PLAY 30 at the end of the clip"
[ "$(first_request IF-VLC-04 "" "$run2")" -eq 0 ] || fail "the second title was stopped, not played to its end"
stop_player
echo "movie played after its advertisement, Stop reported, end of a clip reported"
