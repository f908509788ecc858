#!/usr/bin/env bash
# End to end under Xvfb with a systemd user manager of the run's own: the kiosk session script
# (package/kiosk-session, with the package's openbox configuration) starts the package's
# lodgeview-kiosk.target, whose lodgeview.service runs the start-up chain RVSC → updater
# (stand-in) → RVDM → OvlSync → RVMC against the substitute server (a drop-in points ExecStart at
# the run's own installation and lets the test's account in):
#  1. the chain's programs run in the unit's control group, and the player, its window up, is
#     the unit's main process;
#  2. killed with SIGKILL, and again with SIGTERM, the player is restarted by the manager and
#     back with its menu pages (the time printed; about 6 to 8 s on this 2-core machine);
#  3. the tray menu's "종료" ends it with status 0: the unit stops, and no player comes back;
#  4. the unit's journal (a journald of the test's own) holds each program's lines and the
#     manager's account of the restarts;
#  5. the session's end (openbox gone) stops the kiosk target.
# Skipped (exit 77) where no user manager can run here (not root, no cgroup2, no namespaces).
# Usage: kiosk_restart.sh <bin folder>
set -euo pipefail
BIN=$(realpath "$1")
SOURCE=$(realpath "$(dirname "$0")/../..")
WORK=$(mktemp -d)
REMOVE_WORK_WHEN_PASSED=1
source "$SOURCE/scripts/lib/player_env.sh"
source "$SOURCE/scripts/lib/chain_env.sh"
source "$SOURCE/scripts/lib/user_manager.sh"
user_manager_possible || { echo "SKIP: no user manager of the test's own can run here"; exit 77; }
# The unit's journal into the trace log (fail() shows it, the sanitizer builds' check reads it):
# the programs' lines, known by the unit's identifier (a program that ends as it writes, as each
# of the chain does after its hand-over, can be gone before journald learns its unit), and the
# manager's lines about the unit.
save_journal() {
  [ -z "$UM_PID" ] || user_journal SYSLOG_IDENTIFIER=lodgeview + USER_UNIT=lodgeview.service > "$TRACE_LOG" 2>&1 || true
}
trap 'status=$?; save_journal; stop_user_manager; stop_chain; stop_all $status' EXIT
# A room PC has its menus back within 10 s (the times printed below); a loaded test machine may
# take longer, and the bound is for a restart that does not come.
BOUND=$(( 30 * ${LODGEVIEW_SLOWDOWN:-1} ))

fail() {
  echo "FAIL: $*"
  save_journal
  echo "--- unit"; systemctl --user status --no-pager lodgeview.service 2>&1 | tail -n 20 || true
  echo "--- requests"; print_requests
  echo "--- journal"; grep -v -e 'pos:' -e 'range:' -e 'ALSA' -e 'audio' "$TRACE_LOG" | tail -n 40
  exit 1
}
unit() { systemctl --user show -p "$1" --value lodgeview.service; }
menu_loads() { grep -c 'new_movie.do' "$WORK/requests.jsonl" 2>/dev/null || true; }

# Waits until the unit's main process is a player other than $1 that has loaded its menu pages
# (more loads than $2) and prints it; fails after $3 seconds.
wait_for_player() {
  local main i
  for i in $(seq $(( $3 * 10 ))); do
    main=$(unit MainPID)
    if [ "$main" != 0 ] && [ "$main" != "$1" ] && [ "$(readlink "/proc/$main/exe" 2>/dev/null)" = "$(chain_root)/RVMC" ] &&
       [ "$(menu_loads)" -gt "$2" ]; then
      echo "$main"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

start_vodserver
chain_installation
chain_ini 127.0.0.1 "$(free_udp_port)"
start_xvfb
start_user_manager || fail "no user manager"
install_terminal_units
LODGEVIEW_OPENBOX_CONFIG=$SOURCE/package/kiosk-openbox.xml "$SOURCE/package/kiosk-session" > "$WORK/session.log" 2>&1 &
SESSION=$!

# 1. The chain under the unit; the player its main process.
player=$(wait_for_player 0 0 60) || fail "no player with its menu pages as the unit's main process"
grep -q '/lodgeview.service$' "/proc/$player/cgroup" || fail "the player is not in the unit's control group: $(cat "/proc/$player/cgroup")"
[ "$(ps -o ppid= -p "$player" | tr -d ' ')" = "$UM_PID" ] || fail "the player's parent is not the user manager (the subreaper)"
[ "$(unit ActiveState)" = active ] || fail "the unit is $(unit ActiveState)"
[ "$(systemctl --user show -p ActiveState --value lodgeview-kiosk.target)" = active ] || fail "the kiosk target is not active"
echo "player $player is the main process of lodgeview.service; menu pages loaded"

# 2. Killed, back with its menus.
for signal in KILL TERM; do
  loads=$(menu_loads)
  start=$(date +%s%N)
  kill -"$signal" "$player"
  player=$(wait_for_player "$player" "$loads" "$BOUND") ||
    fail "no player with its menu pages within $BOUND s of SIG$signal"
  echo "SIG$signal: player $player back with its menu pages in $(( ($(date +%s%N) - start) / 1000000 )) ms (restarts: $(unit NRestarts))"
done

# 3. The window's close button (its caption's right end) hides it behind the mini window and
# shows the tray icon; the tray menu's exit: status 0, the unit stops, nothing comes back.
restarts=$(unit NRestarts)
main=$(player_window)
read -r x y w _ < <(frame_geometry "$main")
xdotool mousemove $(( x + w - 12 )) $(( y + 10 )) click 1
for _ in $(seq 50); do xwininfo -id "$main" | grep -q IsUnMapped && break; sleep 0.1; done
xwininfo -id "$main" | grep -q IsUnMapped || fail "the close button did not hide the main window"
sleep 1  # the tray icon
tray_exit || fail "the tray icon's menu did not open"
for _ in $(seq 100); do
  [ "$(unit ActiveState)" = inactive ] && break
  sleep 0.1
done
[ "$(unit ActiveState)" = inactive ] || fail "the unit is $(unit ActiveState) 10 s after the tray menu's exit"
[ "$(unit ExecMainCode) $(unit ExecMainStatus) $(unit Result)" = "1 0 success" ] ||
  fail "the player's end: code $(unit ExecMainCode), status $(unit ExecMainStatus), result $(unit Result)"
sleep 3
[ "$(unit NRestarts)" = "$restarts" ] && [ -z "$(chain_pids)" ] || fail "something started again after the exit: $(chain_pids)"
echo "tray menu exit: status 0, the unit stopped, no restart"

# The journal: the lines of every program of the chain, tagged with the unit's identifier, and
# the manager's account of the restarts.
save_journal
for program in RVSC RVDM OvlSync RVMC; do
  grep -Eq " lodgeview\[[0-9]+\]: $program: " "$TRACE_LOG" || fail "no line of $program in the unit's journal"
done
grep -q "Main process exited, code=killed, status=9/KILL" "$TRACE_LOG" || fail "the journal does not tell of the kill"
[ "$(grep -c "Scheduled restart job" "$TRACE_LOG")" = 2 ] || fail "the journal does not tell of two restarts"
echo "journal: the chain's lines and the restarts"

# 5. The session's end.
kill "$(pgrep -P "$SESSION" -x openbox)"
wait "$SESSION" || fail "the session script ended with status $?"
[ "$(systemctl --user show -p ActiveState --value lodgeview-kiosk.target)" = inactive ] || fail "the kiosk target outlived the session"
echo "session ended: kiosk target stopped"
