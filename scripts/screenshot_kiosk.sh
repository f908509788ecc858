#!/usr/bin/env bash
# Takes docs/screenshots/kiosk-*.png: what the guest sees when the room PC starts into the kiosk
# session, under Xvfb against the substitute server on loopback. The session script
# (package/kiosk-session, with the package's openbox configuration) runs the start-up chain of
# an installation of the run's own: through a systemd user manager of the run's own where one
# can run here (as root: user_manager.sh), otherwise directly. NGTV.INI names no server, so the
# server finder searches; the sync window shows while the ad set arrives (slowed down); the
# player ends the chain with its menu pages; its window closed, the mini window and the tray icon
# (whose menu holds the exit) are what is left. Needs a build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$PWD/build/bin
WORK=$(mktemp -d)
SHOTS=$PWD/docs/screenshots
source scripts/lib/player_env.sh
source scripts/lib/ovlsync_env.sh
source scripts/lib/chain_env.sh
source scripts/lib/user_manager.sh
trap 'status=$?; stop_user_manager; stop_chain; stop_all $status' EXIT

UDP=$(free_udp_port)
start_vodserver --announce "127.0.0.1:$UDP"
chain_installation
chain_ini "" "$UDP"
vod_control "fault?name=slow&rate=1000&match=/ZUVU_SCS/adv/" > /dev/null
start_xvfb
export LODGEVIEW_CHAIN=$INST/RVSC LODGEVIEW_OPENBOX_CONFIG=$PWD/package/kiosk-openbox.xml
if user_manager_possible 2> /dev/null && start_user_manager; then
  install_terminal_units
  echo "the chain runs under a user manager of this run's own (lodgeview.service)"
else
  echo "no user manager here: the session script starts the chain itself"
fi
package/kiosk-session > "$WORK/session.log" 2>&1 &

mkdir -p "$SHOTS"
shot() { import -window root "$SHOTS/$1" && echo "$SHOTS/$1"; }
wait_for_window rvsc_window 20 > /dev/null && sleep 1 && shot kiosk-1-search.png
wait_for_window ovlsync_window 20 > /dev/null && sleep 0.5 && shot kiosk-2-sync.png
wait_for_program RVMC 30 > /dev/null
for _ in $(seq 200); do grep -q new_movie.do "$WORK/requests.jsonl" && break; sleep 0.1; done
sleep 2   # the menu pages drawn, the tray icon in its corner
shot kiosk-3-player.png
main=$(player_window)
read -r x y w _ < <(frame_geometry "$main")
xdotool mousemove $(( x + w - 12 )) $(( y + 10 )) click 1
sleep 2
shot kiosk-4-closed.png
