#!/usr/bin/env bash
# Takes the README's screenshots of the player under Xvfb against the substitute VOD server.
# Needs a build in build/.
#  - docs/screenshots/main-window.png: the main window with the server's menu pages loaded;
#  - docs/screenshots/movie-playing.png: a movie playing, with the control panel under it (the
#    server's menu column starts M1002 by itself, the way a click on it does);
#  - docs/screenshots/ovlsync.png: OvlSync's window in the middle of a sync (its end-to-end run).
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$PWD/build/bin
WORK=$(mktemp -d)
source scripts/lib/player_env.sh
start_vodserver
prepare_installation
start_xvfb
mkdir -p docs/screenshots

start_player
wait_for_trace "main window shown" 20
sleep 5   # the menu pages load at the 3-second tick
import -window "$(player_window)" docs/screenshots/main-window.png
kill "$PLAYER_PID"; wait "$PLAYER_PID" 2>/dev/null || true
echo "docs/screenshots/main-window.png"

vod_control "autoplay?id=M1002&delay=500" > /dev/null
start_player
wait_for_trace "movie picture M1002 " 30
sleep 4   # the elapsed time has moved on
import -window "$(player_window)" docs/screenshots/movie-playing.png
kill "$PLAYER_PID"; wait "$PLAYER_PID" 2>/dev/null || true
echo "docs/screenshots/movie-playing.png"

SCREENSHOT=$PWD/docs/screenshots/ovlsync.png tests/e2e/ovlsync.sh "$BIN" "$PWD/build/tests/standins/RVMC" > /dev/null
echo "docs/screenshots/ovlsync.png"
