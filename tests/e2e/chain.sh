#!/usr/bin/env bash
# End to end under Xvfb: the whole start-up chain in an installation folder of its own, against
# two substitute servers on loopback that announce themselves. NGTV.INI names no server yet:
# RVSC searches, asks both for their load (IF-ONS-37) and takes 127.0.0.1 (CONNECT_CNT 7 against
# 3); the updater's stand-in goes on to RVDM, which completes the player options and starts
# OvlSync; OvlSync fetches the server's ad list and files, writes the logo sections and starts
# RVMC with the two arguments; the menu column plays a title by itself (autoplay), with the logo
# picture OvlSync fetched over the movie. Ending the chain leaves nothing of it running.
# Usage: chain.sh <bin folder>
set -euo pipefail
BIN=$(realpath "$1")
WORK=$(mktemp -d)
REMOVE_WORK_WHEN_PASSED=1
source "$(dirname "$0")/../../scripts/lib/player_env.sh"
source "$(dirname "$0")/../../scripts/lib/chain_env.sh"

fail() {
  echo "FAIL: $*"
  echo "--- requests"; print_requests
  echo "--- NGTV.INI"; cat "$INST/NGTV.INI"
  echo "--- traces"; grep -v -e 'pos:' -e 'range:' -e '^ALSA' -e 'audio' "$TRACE_LOG" | tail -n 40
  exit 1
}

ini() {
  awk -v section="[$1]" -v key="$2=" '
    { sub(/\r$/, "") } /^\[/ { inside = ($0 == section) } inside && index($0, key) == 1 { print substr($0, length(key) + 1) }' \
    "$INST/NGTV.INI"
}

# The place of the video in the player's main window, "WxH+X+Y": the window libVLC draws into,
# the innermost of the main window's. libVLC's windows take sizes and places of their own first
# and fill the player's video window a moment later: until the innermost fills its parent and
# every window of its line fits into its own parent, there is no place yet.
video_geometry() {
  local main
  main=$(player_window)
  { xwininfo -id "$main"; xwininfo -tree -id "$main"; } | awk '
    /Absolute upper-left X:/ { mx = $4 } /Absolute upper-left Y:/ { my = $4 }
    /^ *0x[0-9a-f]+ / {
      d = index($0, "0x"); split($(NF - 1), size, /[x+]/); split($NF, at, "+")
      w[d] = size[1]; h[d] = size[2]; x[d] = at[2]; y[d] = at[3]; p = d - 3
      fits[d] = (p in w) ? fits[p] && w[d] <= w[p] && h[d] <= h[p] : 1
      if (d > deepest) {
        deepest = d; place = sprintf("%dx%d+%d+%d", w[d], h[d], x[d] - mx, y[d] - my)
        settled = fits[d] && w[d] == w[p] && h[d] == h[p] && x[d] == x[p] && y[d] == y[p]
      }
    }
    END { if (!settled) exit 1; print place }'
}

# How far the logo picture $1 is from the video picture $2 where the overlay draws it: the root
# mean square difference (0 to 1) at the best place near the movie's top-left corner. The movie
# (its size in $3, "width height") is scaled to fit the video's place and centred; the overlay
# draws at the movie's top-left corner and is scaled with it.
logo_distance() {
  local geometry
  geometry=$(awk -v size="$(identify -format '%w %h' "$2") $3 $(identify -format '%w %h' "$1")" 'BEGIN {
    split(size, n, " "); s = n[1] / n[3] < n[2] / n[4] ? n[1] / n[3] : n[2] / n[4]
    x = int((n[1] - n[3] * s) / 2); y = int((n[2] - n[4] * s) / 2)
    margin = 10; left = x > margin ? x - margin : 0; top = y > margin ? y - margin : 0
    w = int(n[5] * s + 0.5); h = int(n[6] * s + 0.5)
    printf "%dx%d! %dx%d+%d+%d", w, h, w + x - left + margin, h + y - top + margin, left, top }')
  convert "$1" -resize "${geometry%% *}" "$WORK/logo.png"
  convert "$2" -crop "${geometry#* }" +repage "$WORK/corner.png"
  # "<difference> (<normalised difference>) @ x,y"; compare fails whenever the two differ at all.
  { compare -metric RMSE -dissimilarity-threshold 1 -subimage-search "$WORK/corner.png" "$WORK/logo.png" null: 2>&1 || true; } |
    sed -n 's/^[0-9.e+]* (\([0-9.e+-]*\)).*/\1/p'
}

UDP=$(free_udp_port)
start_vodserver --connect-count 7 --announce "127.0.0.1:$UDP" --announce-interval 200 --autoplay M1002,delay=500
start_vodserver --host 127.0.0.2 --port "$VOD_PORT" --connect-count 3 --announce "127.0.0.1:$UDP" \
  --announce-interval 200 --log "$WORK/second.jsonl"
chain_installation
chain_ini "" "$UDP"
start_xvfb
start_chain
player=$(wait_for_program RVMC 30) || fail "the player did not start"
PLAYER_PID=$player
wait_for_trace "movie picture M1002 " 40 || fail "the movie did not start"

[ "$(tr '\0' '|' < "/proc/$player/cmdline")" = "$INST/RVMC|127.0.0.1|:$VOD_PORT|" ] ||
  fail "the player runs as: $(tr '\0' ' ' < "/proc/$player/cmdline")"
[ "$(cut -f2- "$WORK/rvau.txt")" = "127.0.0.1	:$VOD_PORT" ] || fail "the updater started with: $(cat "$WORK/rvau.txt")"
[ "$(grep -o '"cmd":"[^"]*"' "$WORK/second.jsonl" | sort -u)" = '"cmd":"IF-ONS-37"' ] ||
  fail "the second server was asked: $(cat "$WORK/second.jsonl")"

# The requests in the chain's order; every file of the list is fetched once, after the list.
files=$(find "$BIN/devserver-media/adv" -type f | wc -l)
read -r fetched first_file last_file < <(requests_table | awk -F'\t' '
  $2 == "" && index($4, "/ZUVU_SCS/adv/") == 1 { n++; if (!first) first = NR; last = NR }
  END { print n + 0, first + 0, last + 0 }')
[ "$fetched" -eq "$files" ] || fail "$fetched of the $files files fetched"
asked=$(first_request IF-ONS-37 "")
listed=$(first_request IF-ADV-01 "")
site=$(first_request IF-SCS-17 "")
authorised=$(first_request IF-SCS-14 "ID_MOVIE^M1002")
[ "$asked" -gt 0 ] && [ "$listed" -gt "$asked" ] && [ "$first_file" -gt "$listed" ] && [ "$site" -gt "$last_file" ] &&
  [ "$authorised" -gt "$site" ] ||
  fail "not in the chain's order: IF-ONS-37 $asked, IF-ADV-01 $listed, files $first_file to $last_file, IF-SCS-17 $site, IF-SCS-14 $authorised"

[ "$(ini SERVER IP)" = 127.0.0.1 ] || fail "[SERVER] IP is \"$(ini SERVER IP)\""
[ "$(ini PLAYER Options)" = ":vout-filter=deinterlace|:deinterlace-mode=linear|http-caching=4000|sub-filter=logo|aspect-ratio=16:9|no-video-title-show" ] ||
  fail "[PLAYER] Options is \"$(ini PLAYER Options)\""
for category in MAIN ADULT EVENT; do
  [[ $(ini "$category" LOGO) == "$INST/adv/logo/"* ]] || fail "no logo section [$category]"
done
[[ $(ini LOGO_VER VER) =~ ^[0-9A-F]+$ ]] || fail "no [LOGO_VER] VER"

# The options hold the deinterlace filter, so the overlay shows the pictures of adv/logo/slogo;
# those of adv/logo/logo are fetched but not listed. At an opacity of 200 the overlay lets at
# most 55/255 (0.22) of the movie through; scaling blurs its edges a little.
# The video's place moves while libVLC fits its windows: a picture counts when the place was the
# same before and after it was taken. The logo must show within 10 s.
movie=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 "$BIN/devserver-media/movie.ts" |
  sed -n '1s/,/ /p')
shown=
for _ in $(seq 40); do
  if place=$(video_geometry); then
    import -window "$(player_window)" "$WORK/player.png"
    if [ "$(video_geometry || true)" = "$place" ]; then
      convert "$WORK/player.png" -crop "$place" +repage "$WORK/video.png"
      shown=$(logo_distance "$INST/adv/logo/slogo/3000_lodge.png" "$WORK/video.png" "$movie")
      awk -v d="$shown" 'BEGIN { exit !(d != "" && d < 0.25) }' && break
    fi
  fi
  sleep 0.25
done
awk -v d="$shown" 'BEGIN { exit !(d != "" && d < 0.25) }' ||
  fail "the logo does not show over the movie (distance ${shown:-unknown}): $WORK/player.png"
other=$(logo_distance "$INST/adv/logo/logo/5000_welcome.png" "$WORK/video.png" "$movie")
awk -v d="$other" 'BEGIN { exit !(d != "" && d > 0.3) }' || fail "a picture the overlay does not list matches as well (distance $other)"

stop_chain
[ -z "$(chain_pids)" ] || fail "left running: $(chain_pids)"
[ -z "$(ps -e -o sid=,stat= | awk -v player="$player" '$1 == player && $2 !~ /^Z/')" ] ||
  fail "the player's browser processes are left running"
echo "chain: search (IF-ONS-37), updater, RVDM, OvlSync ($files files), RVMC 127.0.0.1 :$VOD_PORT;" \
  "logo over the movie (distance $shown, an unlisted picture $other); nothing left running"
