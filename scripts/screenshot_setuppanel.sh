#!/usr/bin/env bash
# Takes docs/screenshots/setuppanel.png: the settings editor under Xvfb on a sample NGTV.INI,
# with the editor open on the IP row and the pointer over Save (its hover frame and tooltip).
# Needs a build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$PWD/build/bin
WORK=$(mktemp -d)
source scripts/lib/player_env.sh
start_xvfb
cp "$BIN/SetupPanel" "$WORK/"
printf '[HTTP]\r\nPORT=8080\r\n[PLAYER]\r\nCACHE_TIME=1200\r\n[SERVER]\r\nPORT=9100\r\nIP=127.0.0.10\r\n[SEARCH]\r\nVIDEO_EXT=avi,mp4,mkv,wmv,mpg\r\n[VIDEO]\r\nRATIO=16:9,4:3,default\r\n' > "$WORK/NGTV.INI"
"$WORK/SetupPanel" > "$WORK/setuppanel.log" 2>&1 &
for _ in $(seq 50); do
  window=$(xdotool search --name '^Config$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.1
done
eval "$(xdotool getwindowgeometry --shell "$window")"   # X, Y
xdotool mousemove $((X + 40)) $((Y + 171)) click 1          # the IP label
xdotool mousemove $((X + 169)) $((Y + 16))                  # Save
sleep 1.5
mkdir -p docs/screenshots
import -window root -crop "259x310+$((X - 10))+$((Y - 10))" +repage docs/screenshots/setuppanel.png
echo "docs/screenshots/setuppanel.png"
