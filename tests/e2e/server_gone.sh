#!/usr/bin/env bash
# End to end under Xvfb: the real programs while the substitute server is killed (kill -9: its
# port refuses) or frozen (SIGSTOP: its port accepts and nothing answers), each time started
# again on the same port (or thawed) afterwards.
#  1. OvlSync, the server killed in the middle of a file: that file and the ones after it fail
#     at once, the files fetched before go live without a box and the player starts, the
#     version unrecorded; the next run, with the server back, fetches the whole list again and
#     makes the whole set live.
#  2. RVSC, the stored server killed and nobody announcing: the search's warning waits for the
#     guest; with the server back the next start takes it at once and starts the updater.
#  3. RVMC with a movie playing: the server frozen, then killed. The player lives on and its
#     event loop answers a front request (measured: the window comes back on top) within the
#     client's time limit; once the server answers again the position polls reach it, and a
#     Stop click after its restart is reported to it.
#  4. RVMC started with the server gone: the window comes up and answers.
# Usage: server_gone.sh <bin folder> <player stand-in>
set -euo pipefail
BIN=$(realpath "$1")
STANDIN=$(realpath "$2")
WORK=$(mktemp -d)
REMOVE_WORK_WHEN_PASSED=1
source "$(dirname "$0")/../../scripts/lib/player_env.sh"
source "$(dirname "$0")/../../scripts/lib/ovlsync_env.sh"
# A stopped process ignores the TERM of stop_all until it runs again.
trap 'status=$?; kill -CONT "${VOD_PID:-}" 2> /dev/null || true; stop_all $status' EXIT
for tool in xdotool python3; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

fail() {
  echo "FAIL: $*"
  echo "--- requests"; print_requests
  for f in "$WORK"/*.log; do echo "--- $f"; grep -v -e 'pos:' -e 'range:' "$f" | tail -n 30; done
  exit 1
}

# Starts vodserver again on $VOD_PORT, appending to the same request log.
restart_vodserver() {
  : > "$WORK/vodserver.out"
  "$BIN/vodserver" --log "$WORK/requests.jsonl" "$@" --port "$VOD_PORT" > "$WORK/vodserver.out" 2> "$WORK/vodserver.err" &
  VOD_PID=$!
  for _ in $(seq 100); do
    grep -q listening "$WORK/vodserver.out" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "vodserver did not start again on port $VOD_PORT: $(cat "$WORK/vodserver.err")"
}
kill_vodserver() { kill -KILL "$VOD_PID"; wait "$VOD_PID" 2>/dev/null || true; }
requests_so_far() { wc -l < "$WORK/requests.jsonl"; }
count_after() { requests_table | awk -F'\t' -v after="$1" -v what="$2" 'NR > after && ($2 == what || index($4, what) == 1)' | wc -l; }
# A top-level window whose name holds $1, or nothing.
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true; }
# Return into window $1: with no window manager a window has the keyboard when it is given the focus.
press_return() { xdotool windowfocus --sync "$1" key Return; }
# Waits up to $2 seconds for process $1 to end.
wait_for_end() {
  for _ in $(seq $(( $2 * 10 ))); do
    kill -0 "$1" 2>/dev/null || { wait "$1" 2>/dev/null || true; return 0; }
    sleep 0.1
  done
  return 1
}

start_xvfb

# 1. OvlSync: the server killed while a file comes in.
mkdir -p "$WORK/pictures"
cp -r "$BIN/devserver-media/adv/." "$WORK/pictures/"
start_vodserver --adv "$WORK/pictures"
prepare_ovlsync "$STANDIN"
"$INST/OvlSync" A "B C" >> "$WORK/ovlsync.log" 2>&1  # a live set
rm -f "$INST/RVMC.args"
before=$(live_set)
[ -n "$before" ] || fail "the first sync made no live set"
version=$(grep '^VER=' "$INST/NGTV.INI")
# A new list: a new picture, which comes slowly.
head -c 1048576 /dev/urandom > "$WORK/pictures/MAIN/logo/big.png"
vod_control "fault?name=slow&rate=100000&match=/ZUVU_SCS/adv/MAIN/logo/big.png" > /dev/null
"$INST/OvlSync" A "B C" >> "$WORK/ovlsync.log" 2>&1 &
sync=$!
for _ in $(seq 100); do
  partial=$(find "$INST" -name '.big.png.part' -size +1k 2>/dev/null)
  [ -n "$partial" ] && break
  sleep 0.1
done
[ -n "$partial" ] || fail "the download of big.png did not start"
kill_vodserver
wait_for_end "$sync" 20 || fail "OvlSync did not end after the server went (a box?)"
for _ in $(seq 50); do [ -s "$INST/RVMC.args" ] && break; sleep 0.1; done
[ "$(head -n 1 "$INST/RVMC.args" 2>/dev/null)" = start ] || fail "the player was not started after the server went"
rm -f "$INST/RVMC.args"
[ ! -e "$INST/adv/logo/logo/big.png" ] || fail "big.png went live cut short"
[ "$(grep '^VER=' "$INST/NGTV.INI")" = "$version" ] || fail "the version of an incomplete set was recorded"
live=0
while IFS= read -r file; do
  relative=${file#"$INST/adv/logo/"}
  cmp -s "$file" "$(ls "$WORK"/pictures/*/"$relative")" || fail "$relative went live unlike its picture"
  live=$((live + 1))
done < <(find "$INST/adv" -type f)
[ "$live" -gt 0 ] || fail "none of the files fetched before the server went is live"

restart_vodserver --adv "$WORK/pictures"
seen=$(requests_so_far)
"$INST/OvlSync" A "B C" >> "$WORK/ovlsync.log" 2>&1
for _ in $(seq 50); do [ -s "$INST/RVMC.args" ] && break; sleep 0.1; done
[ -s "$INST/RVMC.args" ] || fail "the player was not started after the second sync"
cmp -s "$WORK/pictures/MAIN/logo/big.png" "$INST/adv/logo/logo/big.png" || fail "big.png is not live after the second sync"
files=$(find "$WORK/pictures" -type f | wc -l)
fetched=$(count_after "$seen" /ZUVU_SCS/adv/)
[ "$fetched" -eq "$files" ] || fail "the second sync fetched $fetched of the $files files"
[ "$(find "$INST/adv" -type f | wc -l)" -eq "$files" ] || fail "the second sync's set is not whole"
[ "$(grep '^VER=' "$INST/NGTV.INI")" != "$version" ] || fail "the whole set's version was not recorded"
kill_vodserver
echo "OvlSync: server killed in the middle of a file: $live files fetched before live, no box, player; next run fetched all $fetched files"

# 2. RVSC: the stored server killed and nobody announcing.
start_vodserver
prepare_installation
finder_installation
UDP=$(free_udp_port)
printf '[SERVER]\r\nIP=127.0.0.1\r\nPORT=%s\r\n[HTTP]\r\nPORT=%s\r\n' "$UDP" "$VOD_PORT" > "$INST/NGTV.INI"
kill_vodserver
"$INST/RVSC" "Tavira Start" >> "$WORK/rvsc.log" 2>&1 &
finder=$!
sleep 5  # the 4-second search
wait_for_end "$finder" 1 && fail "RVSC ended without its warning"
# The search's window and its warning share their name; Return means nothing to the window.
for window in $(xdotool search --onlyvisible --name '서버 검색' 2> /dev/null || true); do press_return "$window"; done
wait_for_end "$finder" 5 || fail "RVSC did not end after its warning"
[ ! -e "$WORK/rvau.txt" ] || fail "the updater was started without a server"
grep -q '^IP=127.0.0.1' "$INST/NGTV.INI" || fail "the stored address was lost: $(cat "$INST/NGTV.INI")"

restart_vodserver
"$INST/RVSC" "Tavira Start" >> "$WORK/rvsc.log" 2>&1
for _ in $(seq 50); do [ -s "$WORK/rvau.txt" ] && break; sleep 0.1; done
[ "$(cut -f2- "$WORK/rvau.txt" 2>/dev/null)" = "127.0.0.1	:$VOD_PORT" ] || fail "the updater was not started with the server back"
kill_vodserver
echo "RVSC: stored server killed: warning until the guest closed it, address kept; server back: taken at once"

# 3. The player with a movie playing.
MAIN=
# The longest time in ms, over probes during $1 seconds, from a front request over the player's
# local socket until its main window is on top of the others again, which it does only from its
# own event loop: another top-level window of the display is raised before each probe.
longest_latency() {
  python3 - "$TMPDIR/TfrmMorvikPlayer-$(id -u)" "$MAIN" "$1" <<'PY'
import socket, subprocess, sys, time
path, main, seconds = sys.argv[1], int(sys.argv[2], 16), float(sys.argv[3])
def stack():  # top-level windows, the topmost first
    out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True, check=True).stdout
    return [int(line.split()[0], 16) for line in out.splitlines() if line.strip().startswith("0x")]
longest, end = 0.0, time.monotonic() + seconds
while time.monotonic() < end:
    subprocess.run(["xdotool", "windowraise", hex(next(w for w in stack() if w != main))], check=True)
    if stack()[0] == main:
        sys.exit("the player's window stays on top by itself")
    start = time.monotonic()
    with socket.socket(socket.AF_UNIX) as s:
        s.connect(path)
        s.sendall(b"front\n")
    while stack()[0] != main and time.monotonic() - start < 60:
        time.sleep(0.02)
    longest = max(longest, time.monotonic() - start)
print(int(longest * 1000))
PY
  kill -0 "$PLAYER_PID" 2> /dev/null || fail "the player died"
}

restart_vodserver --autoplay M1002,delay=500
start_player
wait_for_trace "movie picture M1002 " 40 || fail "the movie did not start"
MAIN=$(player_window)
[ -n "$MAIN" ] || fail "no player window"
alive=$(longest_latency 2)
[ "$alive" -lt 2000 ] || fail "with the server alive a front request took $alive ms"

kill -STOP "$VOD_PID"
frozen=$(longest_latency 12)
kill -CONT "$VOD_PID"
[ "$frozen" -le 11000 ] || fail "with the server frozen the player did not answer for $frozen ms (limit 10 s per exchange)"
seen=$(requests_so_far)
sleep 3
[ "$(count_after "$seen" IF-VLC-30)" -gt 0 ] || fail "no position poll reached the thawed server"

kill_vodserver
dead=$(longest_latency 4)
[ "$dead" -lt 2000 ] || fail "with the server killed a front request took $dead ms"
restart_vodserver
seen=$(requests_so_far)
# The movie plays on from what libVLC has received; the next click reaches the server.
click_stop || fail "no Stop button at the bottom of the player's window"
for _ in $(seq 50); do [ "$(count_after "$seen" IF-VLC-04)" -gt 0 ] && break; sleep 0.1; done
[ "$(count_after "$seen" IF-VLC-04)" -gt 0 ] || fail "the Stop click did not reach the server started again"
echo "player: front request answered within $alive ms (server alive), $frozen ms (frozen), $dead ms (killed)"
kill "$PLAYER_PID"; wait "$PLAYER_PID" 2> /dev/null || true

# 4. The player started with no server.
kill_vodserver
start_player
wait_for_trace "main window shown" 30 || fail "the player started without a server shows no window"
sleep 4  # the first status tick loads the menu pages, which fail
MAIN=$(player_window)
started=$(longest_latency 2)
[ "$started" -lt 2000 ] || fail "started without a server, the player took $started ms to answer"
kill "$PLAYER_PID"; wait "$PLAYER_PID" 2> /dev/null || true
echo "player started without a server: window up, front request answered within $started ms"
