#!/usr/bin/env bash
# End to end under Xvfb with a window manager (openbox), with the real player against the
# substitute server on loopback: a preview whose countdown runs from its start (a length of 0
# minutes) plays, and Enter turns the video full screen. The countdown's message then
#  - is a window above the full-screen video in the stacking order, its yellow letters on the
#    screen over the picture;
#  - leaves the keyboard focus where it was, with the full-screen video, while it is shown anew
#    every second.
# Usage: video_message.sh <bin folder> [folder for a screenshot of the message]
set -euo pipefail
BIN=$1
SHOTS=${2:-}
WORK=$(mktemp -d)
REMOVE_WORK_WHEN_PASSED=1
source "$(dirname "$0")/../../scripts/lib/player_env.sh"
for tool in xdotool openbox; do
  command -v $tool > /dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

fail() {
  echo "FAIL: $*"
  echo "--- windows"; xwininfo -root -children 2>&1 | tail -n 20 || true
  echo "--- player log"; grep -v -e '^ALSA' -e 'audio output' "$WORK/rvmc.log" | tail -n 40
  exit 1
}

# The id of the first viewable window of the tree whose line matches the awk pattern $1.
viewable_window() {
  local id
  for id in $(xwininfo -root -tree | awk "$1 {print \$1}"); do
    xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && { echo "$id"; return 0; }
  done
  return 1
}

# Position of window $1 among the root's children, from the top: xwininfo lists them top first.
stacking_index() {
  xwininfo -root -children | awk -v id="$1" '$1 ~ /^0x/ {n++; if ($1 == id) {print n; found = 1}} END {if (!found) print 0}'
}

cat > "$WORK/catalogue.xml" <<'XML'
<catalogue site="한빛모텔" connect-count="3">
  <title id="P5001" name="예고편" clip="movie.ts" preview="Y" preview-ms="0"/>
</catalogue>
XML
start_vodserver --catalogue "$WORK/catalogue.xml" --autoplay P5001,delay=500
prepare_installation
start_xvfb
openbox --sm-disable > "$WORK/openbox.log" 2>&1 &
start_player
wait_for_trace "movie picture P5001 " 30 || fail "the preview did not start"
MAIN=$(player_window)
xdotool windowactivate --sync "$MAIN"
xdotool key Return

# The countdown runs for 10 s from the start: full screen and its message must come within it.
video="" message=""
for _ in $(seq 30); do
  video=$(viewable_window '/"Lodgeview TV/ && / 1280x800\+0\+0 /') && break
  sleep 0.1
done
[ -n "$video" ] || fail "the video did not go full screen"
for _ in $(seq 30); do
  message=$(viewable_window '/"TfrmVideoMessage"/') && break
  sleep 0.1
done
[ -n "$message" ] || fail "no countdown message over the full-screen video"
viewable_window '/"Lodgeview TV/ && / 1280x800\+0\+0 /' > /dev/null || fail "the video left full screen with the message"

# Above the video's top-level window: the window manager's frame around it, a child of the root.
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
frame=$video
while parent=$(xwininfo -id "$frame" -children | awk '/Parent window id:/ {print $4}') && [ "$parent" != "$root" ]; do
  frame=$parent
done
[ "$(stacking_index "$message")" -gt 0 ] && [ "$(stacking_index "$message")" -lt "$(stacking_index "$frame")" ] ||
  fail "the message ($message) is below the full-screen video's frame ($frame)"

# The focus: with the video (the window manager hands it over a moment after the video's window
# has appeared; on a loaded machine later), and still there after the message has been shown anew.
for _ in $(seq 30); do
  focus=$(printf '0x%x' "$(xdotool getwindowfocus)")
  [ "$focus" = "$video" ] && break
  sleep 0.1
done
[ "$focus" = "$video" ] || fail "the focus is with $focus, not with the full-screen video ($video; the message is $message)"
sleep 2.2
now=$(printf '0x%x' "$(xdotool getwindowfocus)")
[ "$now" = "$focus" ] || fail "the focus moved from $focus to $now while the message was shown"

# Its letters on the screen, over the picture.
message=$(viewable_window '/"TfrmVideoMessage"/') || fail "the message is gone before the end of the countdown"
read -r x y w h < <(xwininfo -id "$message" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
  /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')
import -window root "$WORK/screen.png"
yellow=$(convert "$WORK/screen.png" -crop "${w}x${h}+${x}+${y}" +repage -fill black +opaque "#FFFF00" -fill white \
  -opaque "#FFFF00" -format "%[fx:round(mean*w*h)]" info:)
[ "$yellow" -ge 50 ] || fail "only $yellow yellow pixels where the message stands"
[ -z "$SHOTS" ] || cp "$WORK/screen.png" "$SHOTS/fullscreen-countdown.png"
echo "countdown message above the full-screen video ($yellow yellow pixels), the focus stayed with the video"
