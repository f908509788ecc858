#!/usr/bin/env bash
# Takes docs/screenshots/rvsc.png: the server finder's window during its search, framed by a
# window manager (openbox) under Xvfb. Needs a build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$PWD/build/bin
WORK=$(mktemp -d)
source scripts/lib/player_env.sh
prepare_installation
finder_installation
printf '[SERVER]\r\nPORT=%s\r\n' "$(free_udp_port)" > "$INST/NGTV.INI"   # nothing announces
start_xvfb
openbox --sm-disable > "$WORK/openbox.log" 2>&1 &
sleep 0.5
"$INST/RVSC" "Tavira Start" > "$WORK/rvsc.log" 2>&1 &
sleep 1.5
window=$(xwininfo -root -tree | awk '/"서버 검색"/ && !found { print $1; found = 1 }')
mkdir -p docs/screenshots
import -frame -window "$window" docs/screenshots/rvsc.png
echo "docs/screenshots/rvsc.png"
