#!/usr/bin/env bash
# The demo: installs what is missing, builds, starts the substitute VOD server on loopback and
# the player against it.
#  - With a display (DISPLAY set) the player opens there; the guest picks a movie in the menu
#    pages, and the demo ends when the player ends (tray menu "종료").
#  - Without one the player runs under Xvfb and nobody clicks: the server's menu column plays
#    DEMO_TITLE (default M1001: a 5 s advertisement, then the 60 s movie) by itself 2 s after it
#    has loaded. The demo waits for the movie's first picture, saves build/demo/screenshot.png
#    of the playing movie with its control panel, lets it play until DEMO_SECONDS (default 30)
#    after the start, and prints what the player asked the server (build/demo/requests.jsonl).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"

BIN=$PWD/build/bin
WORK=$PWD/build/demo
TITLE=${DEMO_TITLE:-M1001}
rm -rf "$WORK" && mkdir -p "$WORK"
source scripts/lib/player_env.sh
prepare_installation

if [ -n "${DISPLAY:-}" ]; then
  start_vodserver
  echo "substitute VOD server on 127.0.0.1:$VOD_PORT (request log: $WORK/requests.jsonl)"
  "$BIN/RVMC" 127.0.0.1 ":$VOD_PORT"
  exit 0
fi

start_vodserver --autoplay "$TITLE,delay=2000"
echo "substitute VOD server on 127.0.0.1:$VOD_PORT, playing $TITLE by itself (request log: $WORK/requests.jsonl)"
start_xvfb
start_player
started=$SECONDS
if wait_for_trace "movie picture $TITLE " 40; then
  sleep 3   # a few seconds into the movie, with the elapsed time moving
  import -window "$(player_window)" "$WORK/screenshot.png"
  echo "screenshot of the playing movie: $WORK/screenshot.png"
  remaining=$(( ${DEMO_SECONDS:-30} - (SECONDS - started) ))
  [ "$remaining" -le 0 ] || sleep "$remaining"
  played=yes
else
  import -window root "$WORK/screenshot.png"
  echo "the movie did not start; screenshot of the screen: $WORK/screenshot.png, player's log: $WORK/rvmc.log" >&2
  played=no
fi
kill "$PLAYER_PID"; wait "$PLAYER_PID" 2>/dev/null || true
grep -E "play command|movie picture" "$WORK/rvmc.log" | sed 's/^/player: /' || true
echo "the player asked the server:"
print_requests
[ "$played" = yes ]
