#!/usr/bin/env bash
# The demo: installs what is missing, builds, prepares an installation folder (build/demo/inst)
# and runs the whole start-up chain against the substitute VOD server on loopback:
#   RVSC "Tavira Start"  searches: NGTV.INI names no server, the server announces itself over UDP
#   → AutoUpdate/RVAU    the development kit's stand-in for the updater, going on to RVDM
#   → RVDM               completes the player options and starts OvlSync
#   → OvlSync            syncs the server's ad list (its window shows the progress), writes the
#                        logo sections and starts the player
#   → RVMC 127.0.0.1 :PORT, ready for a guest's click.
#  - With a display (DISPLAY set) the windows open there; the demo lasts until the player ends
#    (tray menu "종료") or Ctrl-C.
#  - Without one everything runs under Xvfb and nobody clicks: the server's menu column plays
#    DEMO_TITLE (default M1001: a 5 s advertisement, then the 60 s movie) by itself 2 s after it
#    has loaded, and the demo saves a screenshot of each step (the server finder's search, the
#    sync window, the playing movie with its logo) into build/demo/screenshots, lets the movie play
#    until DEMO_SECONDS (default 30) after the chain's start and prints what the programs traced
#    and asked the server.
# Ctrl-C ends everything the demo started.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target RVSC RVAU RVDM OvlSync RVMC vodserver

BIN=$PWD/build/bin
WORK=$PWD/build/demo
SHOTS=$WORK/screenshots
TITLE=${DEMO_TITLE:-M1001}
rm -rf "$WORK" && mkdir -p "$SHOTS"
source scripts/lib/player_env.sh
source scripts/lib/ovlsync_env.sh
source scripts/lib/chain_env.sh
UDP=$(free_udp_port)
autoplay=()
[ -n "${DISPLAY:-}" ] || autoplay=(--autoplay "$TITLE,delay=2000")
start_vodserver --announce "127.0.0.1:$UDP" "${autoplay[@]}"
chain_installation
chain_ini "" "$UDP"
echo "substitute VOD server on 127.0.0.1:$VOD_PORT, announcing itself to UDP port $UDP"
echo "installation: $INST (the updater in $INST/AutoUpdate; $WORK/AutoUpdate is the same folder)"

if [ -n "${DISPLAY:-}" ]; then
  start_chain
  echo "RVSC \"Tavira Start\" started; the programs' traces: $TRACE_LOG"
  while [ -n "$(chain_pids)" ]; do sleep 1; done
  exit 0
fi

start_xvfb
# The sample pictures are small: slowed down, the sync window stays up for about 2 s.
vod_control "fault?name=slow&rate=1000&match=/ZUVU_SCS/adv/" > /dev/null
started=$SECONDS
start_chain
shot() { import -window "$2" "$SHOTS/$1" && echo "screenshot: $SHOTS/$1"; }

played=no
if window=$(wait_for_window rvsc_window 10); then
  sleep 1   # into the search, the animation running
  shot 1-rvsc.png "$window"
fi
if window=$(wait_for_window ovlsync_window 15); then
  sleep 1
  shot 2-ovlsync.png "$window"
fi
vod_control "fault?name=none" > /dev/null
if PLAYER_PID=$(wait_for_program RVMC 15) && wait_for_trace "movie picture $TITLE " 40; then
  sleep 3   # a few seconds into the movie, the elapsed time moving and the logo shown
  shot 3-player.png "$(player_window)"
  played=yes
else
  shot 3-screen.png root
  echo "the movie did not start; the programs' traces: $TRACE_LOG" >&2
fi
remaining=$(( ${DEMO_SECONDS:-30} - (SECONDS - started) ))
[ "$played" = no ] || [ "$remaining" -le 0 ] || sleep "$remaining"
echo "the start-up chain traced:"
grep -E "^(RVSC|RVDM|OvlSync|RVMC|OverlayKit): .*(server|started|sync|main window|play command|movie picture|logo-file)" "$TRACE_LOG" |
  sed 's/^/  /' || true
echo "the programs asked the server:"
print_requests
echo "screenshots of the steps: $SHOTS"
[ "$played" = yes ]
