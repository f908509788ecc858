#!/usr/bin/env bash
# End to end: the server finder RVSC against substitute servers on loopback. A wrong command line
# or a missing installation path ends it at once (no display given, nothing asked, nothing
# written); under Xvfb it takes a stored server that answers at once, and otherwise searches and
# takes the one of two announcing servers (127.0.0.1 and 127.0.0.2) with the greater load
# figure; both times the updater's stand-in records its arguments.
# Usage: server_finder.sh <bin folder>
set -euo pipefail
BIN=$1
WORK=$(mktemp -d)
REMOVE_WORK_WHEN_PASSED=1
source "$(dirname "$0")/../../scripts/lib/player_env.sh"
prepare_installation
finder_installation
UDP=$(free_udp_port)
start_vodserver --connect-count 3 --announce "127.0.0.1:$UDP" --announce-interval 200

fail() { echo "FAIL: $*"; for f in "$WORK"/*.log; do echo "--- $f"; cat "$f"; done; exit 1; }
ini() { printf '[SERVER]\r\nIP=%s\r\nPORT=%s\r\n[HTTP]\r\nPORT=%s\r\n' "$1" "$UDP" "$VOD_PORT" > "$INST/NGTV.INI"; }
run_finder() { "$INST/RVSC" "$@" >> "$WORK/rvsc.log" 2>&1; }
# The updater's arguments, tab-separated, once the detached stand-in has recorded them.
updater_arguments() {
  for _ in $(seq 50); do [ -s "$WORK/rvau.txt" ] && break; sleep 0.1; done
  cut -f2- "$WORK/rvau.txt" 2>/dev/null || true
}

# Ends at once: no QApplication is even made (there is no display to make one on). Cases: the
# registry file, then the arguments; a registry that does not exist must not be created.
ini 127.0.0.1
printf '[Software\\Nestgate]\r\nPath=%s\r\n' "$WORK/no-such-folder" > "$WORK/registry-nopath.ini"
before=$(md5sum "$INST/NGTV.INI" "$NESTGATE_REGISTRY" "$WORK/registry-nopath.ini")
for case in "$NESTGATE_REGISTRY" "$NESTGATE_REGISTRY|Tavira" "$NESTGATE_REGISTRY|Tavira Start|x" \
            "$NESTGATE_REGISTRY|Tavira|Start" "$WORK/absent.ini|Tavira" "$WORK/registry-nopath.ini|Tavira Start"; do
  IFS='|' read -r -a argv <<< "$case"
  start=$(date +%s%N)
  env -u DISPLAY -u QT_QPA_PLATFORM NESTGATE_REGISTRY="${argv[0]}" "$INST/RVSC" "${argv[@]:1}" >> "$WORK/rvsc.log" 2>&1 ||
    fail "RVSC ${argv[*]:1} ended with $?"
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  # LODGEVIEW_SLOWDOWN: how many times slower the build's programs are (set for the sanitizers).
  [ "$took" -lt $(( 1000 * ${LODGEVIEW_SLOWDOWN:-1} )) ] || fail "RVSC ${argv[*]:1} took $took ms to end"
done
[ "$before" = "$(md5sum "$INST/NGTV.INI" "$NESTGATE_REGISTRY" "$WORK/registry-nopath.ini")" ] || fail "a file was written"
[ ! -e "$WORK/absent.ini" ] || fail "the registry was created"
[ ! -s "$WORK/requests.jsonl" ] || fail "the server was asked: $(cat "$WORK/requests.jsonl")"
[ ! -e "$WORK/rvau.txt" ] || fail "the updater was started"
echo "wrong command lines and a missing installation path end at once"

start_xvfb
# The stored server answers: used at once.
run_finder "Tavira Start"
grep -q '"cmd":"IF-ONS-43","record":"TP_VIEW^20"' "$WORK/requests.jsonl" || fail "no IF-ONS-43"
[ "$(updater_arguments)" = "127.0.0.1	:$VOD_PORT" ] || fail "updater started with: $(updater_arguments)"
echo "stored server answered: updater started with 127.0.0.1 :$VOD_PORT"

# The stored server is gone: two servers announce, the one with the greater load figure is taken.
seen=$(wc -l < "$WORK/requests.jsonl"); rm "$WORK/rvau.txt"
ini 127.0.0.3
start_vodserver --host 127.0.0.2 --port "$VOD_PORT" --connect-count 7 --announce "127.0.0.1:$UDP" \
  --announce-interval 200 --log "$WORK/second.jsonl"
run_finder "TAVIRA START" &
finder=$!
sleep 1.5
xwininfo -root -tree > "$WORK/windows.txt"
wait "$finder" || fail "RVSC ended with $?"
grep -q '"서버 검색": .* 245x230+' "$WORK/windows.txt" || fail "no 245 x 230 window \"서버 검색\": $(cat "$WORK/windows.txt")"
for log in "$(tail -n +$((seen + 1)) "$WORK/requests.jsonl")" "$(cat "$WORK/second.jsonl")"; do
  [ "$(grep -o '"cmd":"[^"]*"' <<< "$log" | tr '\n' ' ')" = '"cmd":"IF-ONS-37" ' ] || fail "asked: $log"
done
grep -q "^IP=127.0.0.2" "$INST/NGTV.INI" || fail "NGTV.INI: $(cat "$INST/NGTV.INI")"
[ "$(updater_arguments)" = "127.0.0.2	:$VOD_PORT" ] || fail "updater started with: $(updater_arguments)"
echo "searched: 127.0.0.2 (CONNECT_CNT 7 against 3) written and handed to the updater"
