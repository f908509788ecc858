#!/usr/bin/env bash
# End to end under Xvfb: OvlSync against the substitute server on loopback, with the player's
# stand-in. A new list shows the sync window, the files become live, NGTV.INI gets the logo
# sections and the version, and the player starts with OvlSync's own arguments; the same list
# again starts it at once; a sync killed in the middle leaves the live set as it was and the
# next run completes; a file size limit ends a sync as a full disk does. Usage: ovlsync.sh <bin folder> <player stand-in>
set -euo pipefail
BIN=$1
WORK=$(mktemp -d)
REMOVE_WORK_WHEN_PASSED=1
source "$(dirname "$0")/../../scripts/lib/player_env.sh"
source "$(dirname "$0")/../../scripts/lib/ovlsync_env.sh"
mkdir -p "$WORK/pictures"
cp -r "$BIN/devserver-media/adv/." "$WORK/pictures/"
start_vodserver --adv "$WORK/pictures"
prepare_ovlsync "$2"
start_xvfb

fail() { echo "FAIL: $*"; echo "--- OvlSync's trace"; grep -v 'pos:\|range:' "$WORK/ovlsync.log" | tail -n 30; exit 1; }
expect_started() {
  # The stand-in runs detached: OvlSync may end before it has written its record.
  for _ in $(seq 50); do [ -s "$INST/RVMC.args" ] && break; sleep 0.1; done
  [ "$(cat "$INST/RVMC.args" 2>/dev/null)" = $'start\nA\nB C' ] || fail "$1: the player was not started once with A and \"B C\""
  rm -f "$INST/RVMC.args"
}
# Waits up to $2 seconds for the program $1 to end.
wait_for_end() {
  for _ in $(seq $(( $2 * 10 ))); do
    kill -0 "$1" 2>/dev/null || { wait "$1"; return 0; }
    sleep 0.1
  done
  fail "OvlSync did not end within $2 s"
}
ver() { sed -n 's/^VER=\(.*\)\r$/\1/p' "$INST/NGTV.INI"; }

# A new list, each file slowed down so that the window stays up for a moment.
vod_control "fault?name=slow&rate=2000&match=/ZUVU_SCS/adv/" > /dev/null
"$INST/OvlSync" A "B C" >> "$WORK/ovlsync.log" 2>&1 &
pid=$!
for _ in $(seq 50); do [ -n "$(ovlsync_window)" ] && break; sleep 0.1; done
[ -n "$(ovlsync_window)" ] || fail "no sync window"
[ -z "${SCREENSHOT:-}" ] || { sleep 0.6; import -window "$(ovlsync_window)" "$SCREENSHOT"; }
wait_for_end $pid 30
expect_started "new list"
[ -n "$(ver)" ] || fail "no [LOGO_VER] VER"
grep -q "^LOGO=$INST/adv/logo/logo/" "$INST/NGTV.INI" || fail "no LOGO of the installation's folder"
[ -s "$INST/adv/logo/logo/3000_lodge.png" ] || fail "the files are not live"
[ ! -e "$INST/adv_tmp" ] && [ ! -e "$INST/adv_d" ] || fail "staging folders left"

# The same list: the player at once, no window, no file fetched.
vod_control "fault?name=none" > /dev/null
seen=$(wc -l < "$WORK/requests.jsonl")
"$INST/OvlSync" A "B C" >> "$WORK/ovlsync.log" 2>&1
expect_started "same list"
[ "$(tail -n +$((seen + 1)) "$WORK/requests.jsonl" | grep -c '/ZUVU_SCS/adv/')" = 0 ] || fail "files fetched again"
[ "$(grep -c 'sync window shown' "$WORK/ovlsync.log")" = 1 ] || fail "a window for the same list"

# A new picture, a sync killed in the middle of its download, then a run that completes.
head -c 1048576 /dev/urandom > "$WORK/pictures/MAIN/logo/big.png"
before=$(live_set)
vod_control "fault?name=slow&rate=100000&match=/ZUVU_SCS/adv/MAIN/logo/big.png" > /dev/null
"$INST/OvlSync" A "B C" >> "$WORK/ovlsync.log" 2>&1 &
pid=$!
partial=$INST/adv_tmp/logo/logo/.big.png.part
for _ in $(seq 100); do [ -s "$partial" ] && break; sleep 0.1; done
[ -s "$partial" ] || fail "the download did not start"
kill -KILL $pid
wait $pid 2>/dev/null || true
[ "$(live_set)" = "$before" ] || fail "the live set changed"
[ ! -e "$INST/adv_tmp/logo/logo/big.png" ] || fail "a truncated download under the file's name"
[ ! -e "$INST/RVMC.args" ] || fail "the player started from a killed sync"

vod_control "fault?name=none" > /dev/null
"$INST/OvlSync" A "B C" >> "$WORK/ovlsync.log" 2>&1
expect_started "after the kill"
cmp -s "$WORK/pictures/MAIN/logo/big.png" "$INST/adv/logo/logo/big.png" || fail "the new picture is not live"
[ -z "$(find "$INST/adv" -name '*.part')" ] || fail "a partial download went live"
grep -q "^LOGO=.*big.png" "$INST/NGTV.INI" || fail "the new picture is not in the logo section"
# Under a file size limit (ulimit -f: a write past it raises SIGXFSZ, which would end the program
# with a partial file and no player) a new picture too large for it fails as on a full disk: the
# box "에러", closed here, then the player; the live set stays as it was.
command -v xdotool > /dev/null || fail "xdotool is missing (scripts/setup.sh installs it)"
head -c 524288 /dev/urandom > "$WORK/pictures/MAIN/logo/large.png"
before=$(live_set)
ver_before=$(ver)
(ulimit -f 256; exec "$INST/OvlSync" A "B C" >> "$WORK/ovlsync.log" 2>&1) &
pid=$!
box=
for _ in $(seq 100); do
  box=$(xdotool search --onlyvisible --name '^OvlSync$' 2>/dev/null | head -n 1 || true)
  [ -n "$box" ] && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
if [ -z "$box" ]; then
  status=0
  wait $pid || status=$?
  fail "no box under the file size limit (exit status $status)"
fi
xdotool windowfocus --sync "$box" key Return
wait_for_end $pid 10
expect_started "file size limit"
[ "$(live_set)" = "$before" ] || fail "the live set changed under the file size limit"
[ "$(ver)" = "$ver_before" ] || fail "the version changed under the file size limit"
[ -z "$(find "$INST" -name '*.part')" ] || fail "a partial download left under the file size limit"
echo "new list synced, same list skipped, killed sync harmless and completed afterwards, file size limit survived"
