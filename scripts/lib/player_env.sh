# Sourced by the scripts that run the player against the substitute VOD server on loopback.
# Needs BIN (the installation folder, e.g. build/bin) and WORK (a scratch folder). Provides:
#   start_vodserver [options]   starts vodserver on a free port; sets VOD_PID and VOD_PORT
#   prepare_installation [PATH] registry stand-in with Path (default BIN); runtime and
#                               temporary folders of the run's own
#   start_xvfb [SCREEN]         starts Xvfb (SCREEN: WxHxDEPTH, default 1280x800x24) on a display
#                               number it picks itself among the free ones; sets DISPLAY
#   start_player                starts RVMC against the server (output in $WORK/rvmc.log);
#                               sets PLAYER_PID
#   wait_for_trace PATTERN S    waits up to S seconds for the player to trace PATTERN (grep -E)
#                               into $TRACE_LOG (default $WORK/rvmc.log); fails when it does not
#   eventually S COMMAND...     runs COMMAND every 0.1 s until it succeeds; fails after S seconds
#   player_window               the X window id of the player's main window
#   find_picture IMAGE PICTURE  "x y" where the picture file appears pixel for pixel in the
#                               image file; fails when it does not
#   click_stop                  clicks the Stop button of the panel docked in the player's window
#   click_panel PICTURE         clicks the panel's button that shows Images/PICTURE (docked panel)
#   frame_geometry WINDOW       "x y w h" of the window's frame: the window manager's parent of
#                               the client window
#   tray_icon                   the X window id of the player's icon in the system tray (trayer)
#   tray_menu first|last        opens the tray icon's menu and clicks its first item ("Lodgeview
#                               Movie") or its last ("종료"); fails when the menu does not open
#   tray_exit                   tray_menu last
#   requests_table [FILE]       the request log (default $WORK/requests.jsonl) as columns
#   print_requests [FILE]       what the player asked the server, one line per request,
#                               records deciphered
#   first_request CMD PART [N]  line number in the request log of the first request after line N
#                               (default 0) whose command is CMD ("" for a plain request) and
#                               whose record (plain request: target) holds PART; 0 for none
#   vod_control WHAT            a request to the server's control API, e.g. autoplay?stop=1
#   finder_installation         an installation folder of the run's own ($WORK/inst, set as
#                               INST) with a copy of RVSC beside links to the libraries and
#                               pictures of BIN, so that the NGTV.INI it reads and writes is the
#                               run's; the updater's stand-in records into $WORK/rvau.txt
#   free_udp_port               a free UDP port on loopback
#   stop_all [STATUS]           ends what the script started (installed as an EXIT trap); in a
#                               sanitizer build, fails the script when a program's output in
#                               $WORK (*.log, *.out, *.err) holds a sanitizer report; removes
#                               $WORK after a pass when REMOVE_WORK_WHEN_PASSED=1 (the tests)
set -euo pipefail

start_vodserver() {
  "$BIN/vodserver" --port 0 --log "$WORK/requests.jsonl" "$@" > "$WORK/vodserver.out" 2> "$WORK/vodserver.err" &
  VOD_PID=$!
  for _ in $(seq 100); do
    # The file appears once the background job has opened it.
    VOD_PORT=$(sed -n 's/.*listening.*port=\([0-9]*\).*/\1/p' "$WORK/vodserver.out" 2>/dev/null || true)
    [ -n "$VOD_PORT" ] && return 0
    sleep 0.1
  done
  echo "vodserver did not start:" >&2
  cat "$WORK/vodserver.err" >&2
  return 1
}

prepare_installation() {
  export NESTGATE_REGISTRY="$WORK/registry.ini"
  printf '[Software\\Nestgate]\r\nPath=%s\r\n' "${1:-$BIN}" > "$NESTGATE_REGISTRY"
  export XDG_RUNTIME_DIR="$WORK/runtime"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  # The player's front-request socket lives in the temporary folder: a folder of its own keeps
  # this player from taking another run's player (a test elsewhere on the machine) for itself.
  export TMPDIR="$WORK/tmp"
  mkdir -p "$TMPDIR"
}

# Xvfb chooses a free display itself and writes its number once it accepts clients: scripts
# that run at the same time each get a display of their own. -noreset: by default the server
# resets when its last client leaves and drops a client that connects meanwhile ("could not
# connect to display"), which a script that runs one program after another hits now and then.
start_xvfb() {
  : > "$WORK/xvfb.display"
  Xvfb -displayfd 3 -screen 0 "${1:-1280x800x24}" -nolisten tcp -noreset 3> "$WORK/xvfb.display" 2> "$WORK/xvfb.err" &
  for _ in $(seq 100); do
    if [ -s "$WORK/xvfb.display" ]; then
      export DISPLAY=":$(head -n 1 "$WORK/xvfb.display")"
      return 0
    fi
    sleep 0.1
  done
  echo "Xvfb did not start:" >&2
  cat "$WORK/xvfb.err" >&2
  return 1
}

start_player() {
  "$BIN/RVMC" 127.0.0.1 ":$VOD_PORT" > "$WORK/rvmc.log" 2>&1 &
  PLAYER_PID=$!
}

wait_for_trace() {
  local i
  for i in $(seq $(( $2 * 10 ))); do
    grep -Eq "$1" "${TRACE_LOG:-$WORK/rvmc.log}" && return 0
    kill -0 "$PLAYER_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "the player did not trace \"$1\" within $2 s" >&2
  return 1
}

eventually() {
  local i
  for i in $(seq $(( $1 * 10 ))); do
    "${@:2}" && return 0
    sleep 0.1
  done
  "${@:2}"
}

# The player's other windows have the same name: the main window is the one at least 881
# pixels wide that is not the screen-filling video window. (awk reads the whole tree: leaving
# early would fail the pipe with a broken-pipe signal.)
player_window() {
  xwininfo -root -tree | awk '
    /"Lodgeview TV/ && !found && match($0, / [0-9]+x[0-9]+[+-]/) {
      split(substr($0, RSTART + 1, RLENGTH - 2), size, "x")
      if (size[1] >= 881 && size[1] < 1280) { print $1; found = 1 }
    }'
}

find_picture() {
  local found
  found=$(compare -metric AE -subimage-search "$1" "$2" null: 2>&1 || true)
  # "<differing pixels> @ x,y"
  [[ $found =~ ^0\ @\ ([0-9]+),([0-9]+) ]] || return 1
  echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}

# Clicks the control panel's button that shows the picture Images/$1 (its normal state), found in
# the bottom strip of the player's window, where the panel is docked.
click_panel() {
  local window strip height x y
  window=$(player_window)
  import -window "$window" "$WORK/window.png"
  height=$(identify -format %h "$WORK/window.png")
  strip=$(( height < 120 ? height : 120 ))
  convert "$WORK/window.png" -crop "x$strip+0+$(( height - strip ))" +repage "$WORK/strip.png"
  # The button shows its second picture while the pointer is over it.
  read -r x y < <(find_picture "$WORK/strip.png" "$BIN/Images/$1" || find_picture "$WORK/strip.png" "$BIN/Images/${1/_1./_2.}") ||
    { echo "no button $1 at the bottom of the player's window" >&2; return 1; }
  xdotool mousemove --window "$window" $(( x + 15 )) $(( height - strip + y + 15 )) click 1
}

click_stop() { click_panel media_03_1.bmp; }

frame_geometry() {
  local parent
  parent=$(xwininfo -id "$1" -children | awk '/Parent window id:/ {print $4}')
  xwininfo -id "$parent" | awk '
    /Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}

# Each showing of the icon makes a new window: the first one in the panel.
tray_icon() {
  xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ {panel = 1} panel && /\("RVMC"/ && !icon {icon = $1} END {print icon}'
}

tray_menu() {
  local x y w h
  read -r x y w h < <(xwininfo -id "$(tray_icon)" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')
  xdotool mousemove $(( x + w / 2 )) $(( y + h / 2 ))
  sleep 0.3
  xdotool mousedown 3 sleep 0.2 mouseup 3
  sleep 1
  # The menu: the player's small window that the right click opened; "Lodgeview Movie" is its
  # first row, "종료" its last.
  read -r x y w h < <(xwininfo -root -tree | awk '/\("RVMC"/ && match($0, / [0-9]+x[0-9]+\+[0-9]+\+[0-9]+ /) {
    split(substr($0, RSTART + 1, RLENGTH - 2), g, /[x+]/)
    if (g[1] > 60 && g[1] < 400 && g[2] > 40 && g[2] < 120 && !found) { print g[3], g[4], g[1], g[2]; found = 1 }
  }')
  [ -n "${h:-}" ] || { echo "the tray icon's menu did not open" >&2; return 1; }
  if [ "$1" = first ]; then
    xdotool mousemove $(( x + 30 )) $(( y + 12 )) click 1
  else
    xdotool mousemove $(( x + 30 )) $(( y + h - 12 )) click 1
  fi
}

tray_exit() { tray_menu last; }

# The request log as tab-separated columns: time of day, command (CMD, "" for none), its record
# (deciphered), the request's target, HTTP status.
requests_table() {
  sed -E 's/^\{"seq":[0-9]+,"time":"[^"]*T([^"]*)".*"target":"([^"]*)","cmd":"([^"]*)"(,"record":"([^"]*)")?,"status":([0-9]+).*/\1\t\3\t\5\t\2\t\6/' \
    "${1:-$WORK/requests.jsonl}" |
    sed -e 's/\\u0026/\&/g' -e 's/\\u003c/</g' -e 's/\\u003e/>/g' -e 's/\\"/"/g'
}

# One line per request: the command and its record, or the address of any other request; runs
# of the once-a-second position poll are folded into one line.
print_requests() {
  requests_table "$@" | awk -F'\t' '
    function flush() {
      if (polls) printf "  %s  %-10s ×%d, once a second while a clip plays\n", first, "IF-VLC-30", polls
      polls = 0
    }
    $2 == "IF-VLC-30" { if (!polls) first = $1; polls++; next }
    {
      flush()
      failed = ($5 == "200" || $5 == "206") ? "" : "  -> HTTP " $5
      if ($2 != "") printf "  %s  %-10s %s%s\n", $1, $2, $3, failed
      else printf "  %s  %-10s %s%s\n", $1, "GET", $4, failed
    }
    END { flush() }'
}

first_request() {
  requests_table | awk -F'\t' -v cmd="$1" -v part="$2" -v after="${3:-0}" '
    NR > after && $2 == cmd && (part == "" || index(cmd == "" ? $4 : $3, part)) { print NR; found = 1; exit }
    END { if (!found) print 0 }'
}

# A control request to the server (/_control/...), without a client program: its answer.
vod_control() {
  local answer
  exec 9<>"/dev/tcp/127.0.0.1/$VOD_PORT"
  printf 'GET /_control/%s HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' "$1" >&9
  answer=$(cat <&9)
  exec 9<&-
  case "$answer" in "HTTP/1."?" 200"*) echo "${answer##*$'\r\n\r\n'}" ;; *) echo "$answer" >&2; return 1 ;; esac
}

finder_installation() {
  INST=$WORK/inst
  mkdir -p "$INST"
  cp "$BIN/RVSC" "$INST/"
  ln -sf "$BIN/LibCipher.so" "$BIN/MacProbe.so" "$BIN/Images" "$INST/"
  export RVAU_RECORD=$WORK/rvau.txt
}

free_udp_port() {
  python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Ends what the script started in the background and fails the script on a sanitizer's report.
# A script that sets REMOVE_WORK_WHEN_PASSED=1 (the tests do) has its folder removed once it has
# passed; a failed run's folder stays for its logs. STATUS: the script's exit status, for an EXIT
# trap that runs other commands first (default: that of the command before).
stop_all() {
  local status=${1:-$?} pids
  pids=$(jobs -p)
  [ -n "$pids" ] && kill $pids 2>/dev/null || true
  wait 2>/dev/null || true
  sanitizer_reports
  if [ "$status" = 0 ] && [ "${REMOVE_WORK_WHEN_PASSED:-}" = 1 ] && [ -n "${WORK:-}" ]; then
    rm -rf "$WORK"
  fi
}

# A program that a script starts in the background reports a fault of the sanitizer builds into
# its output and may go on or be ended by the script without a trace in the script's result:
# every report found fails the script.
sanitizer_reports() {
  local found file
  found=$(find "$WORK" \( -name '*.log' -o -name '*.out' -o -name '*.err' \) -type f \
    -exec grep -l -E 'ERROR: [A-Za-z]+Sanitizer|WARNING: ThreadSanitizer|: runtime error: ' {} + 2>/dev/null || true)
  [ -z "$found" ] && return 0
  echo "FAIL: sanitizer reports in $found"
  for file in $found; do
    echo "--- $file"
    grep -E -A 40 'ERROR: [A-Za-z]+Sanitizer|WARNING: ThreadSanitizer|: runtime error: ' "$file" | head -n 200
  done
  exit 1
}
trap stop_all EXIT
