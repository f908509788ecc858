#!/usr/bin/env bash
# End to end under Xvfb with a window manager (openbox) and a system tray (trayer), with the real
# player against the substitute server on loopback, whose menu column plays a title by itself:
#  1. The main window's frame has the home size. Enter turns the video full screen: the control
#     panel leaves the window and shows at the bottom of the screen when the pointer comes near,
#     and hides when it leaves; Enter again docks the panel back into the window.
#  2. The window's own caption: the roll-up button turns the playing video full screen; the tray
#     button hides the window and shows the tray icon while the movie goes on, and the tray
#     menu's "Lodgeview Movie" brings the window back.
#  3. Closing the window stops the movie and shows the mini window, whole, in the bottom-right
#     corner, and the tray icon; the mini window's movie button brings the window back home.
#  4. The tray menu's "종료" ends the program cleanly.
# Usage: window_modes.sh <bin folder> [folder for the screenshots of the modes]
set -euo pipefail
BIN=$1
SHOTS=${2:-}
WORK=$(mktemp -d)
source "$(dirname "$0")/../../scripts/lib/player_env.sh"
for tool in xdotool openbox trayer; do
  command -v $tool > /dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

fail() {
  echo "FAIL: $*"
  echo "--- requests"; print_requests
  echo "--- player log"; grep -v -e '^ALSA' -e 'audio output' "$WORK/rvmc.log" | tail -n 40
  exit 1
}

# Whether the panel's Stop button shows in the bottom strip of the screen (or of window $1).
panel_at_bottom() {
  local height
  import -window "${1:-root}" "$WORK/shot.png"
  height=$(identify -format %h "$WORK/shot.png")
  convert "$WORK/shot.png" -crop "x80+0+$(( height - 80 ))" +repage "$WORK/strip.png"
  find_picture "$WORK/strip.png" "$BIN/Images/media_03_1.bmp" > /dev/null
}

polls() { requests_table | awk -F'\t' '$2 == "IF-VLC-30"' | wc -l; }

# Clicks the caption button that shows Images/caption_$1_1.bmp (or its picture under the pointer).
caption_button() {
  local x y
  import -window "$MAIN" "$WORK/window.png"
  convert "$WORK/window.png" -crop "x40+0+0" +repage "$WORK/caption.png"
  read -r x y < <(find_picture "$WORK/caption.png" "$BIN/Images/caption_$1_1.bmp" ||
    find_picture "$WORK/caption.png" "$BIN/Images/caption_$1_2.bmp") || return 1
  xdotool mousemove --window "$MAIN" $(( x + 10 )) $(( y + 10 )) click 1
}

# The player's viewable screen-filling window, if any.
fullscreen_video() {
  local id
  for id in $(xwininfo -root -tree | awk '/"Lodgeview TV/ && / 1280x800\+0\+0 / {print $1}'); do
    xwininfo -id "$id" | grep -q IsViewable && { echo "$id"; return 0; }
  done
  return 0
}

shot() { [ -z "$SHOTS" ] || import -window root "$SHOTS/$1"; }

start_vodserver --autoplay M1002,delay=500
prepare_installation
start_xvfb
openbox --sm-disable > "$WORK/openbox.log" 2>&1 &
trayer --edge bottom --align right --widthtype pixel --width 48 --height 24 > "$WORK/trayer.log" 2>&1 &
start_player
wait_for_trace "movie picture M1002 " 30 || fail "the movie did not start"
MAIN=$(player_window)
sleep 1

# 1. Home size with the frame; full screen with the floating panel, and back.
read -r _ _ w h < <(frame_geometry "$MAIN")
[ "$w $h" = "1003 571" ] || fail "the main window's frame is $w x $h, not 1003 x 571"
xdotool windowactivate --sync "$MAIN"
xdotool key Return
sleep 1.5
xdotool mousemove 640 10
sleep 0.5
! panel_at_bottom || fail "the panel shows over the full-screen video with the pointer at the top"
xdotool mousemove 640 790
sleep 0.5
panel_at_bottom || fail "the panel does not show at the bottom of the full-screen video"
shot fullscreen-panel.png
xdotool key Return
sleep 1.5
panel_at_bottom "$MAIN" || fail "the panel is not docked at the bottom of the window after full screen"

# 2. The caption's roll-up and tray buttons.
xdotool windowactivate --sync "$MAIN"
[ -z "$SHOTS" ] || import -window "$MAIN" "$SHOTS/main-window-caption.png"
caption_button rollup || fail "no roll-up button in the window's caption"
sleep 1.5
[ -n "$(fullscreen_video)" ] || fail "the roll-up button did not turn the playing video full screen"
xdotool key Return
sleep 1.5
[ -z "$(fullscreen_video)" ] || fail "Enter did not end the roll-up's full screen"
panel_at_bottom "$MAIN" || fail "the panel is not docked in the window after the roll-up's full screen"
caption_button tray || fail "no tray button in the window's caption"
sleep 1.5
xwininfo -id "$MAIN" | grep -q IsUnMapped || fail "the tray button did not hide the window"
tray_icon | grep -q . || fail "no tray icon after the tray button"
before=$(polls)
sleep 2.5
[ "$(polls)" -ge $(( before + 2 )) ] || fail "the movie did not go on behind the tray icon"
tray_menu first || fail "the tray icon's menu did not open"
sleep 1.5
xwininfo -id "$MAIN" | grep -q IsViewable || fail "the tray menu's \"Lodgeview Movie\" did not bring the window back"

# 3. Close: movie stopped, mini window whole in the corner, tray icon; back with the movie button.
xdotool windowactivate --sync "$MAIN"
before=$(polls)
xdotool key alt+F4
sleep 1.5
xwininfo -id "$MAIN" | grep -q IsUnMapped || fail "the main window did not hide"
MINI=$(xwininfo -root -tree | awk '/"Lodgeview TV.* 232x258\+/ && !found {print $1; found = 1}')
[ -n "$MINI" ] || fail "no mini window"
read -r x y w h < <(frame_geometry "$MINI")
[ $(( x + w )) -eq 1280 ] && [ $(( y + h )) -le 800 ] && [ "$y" -ge 0 ] ||
  fail "the mini window's frame ($w x $h at $x,$y) is not whole in the bottom-right corner of 1280 x 800"
tray_icon | grep -q . || fail "no tray icon"
shot mini-window.png
sleep 2
[ "$(polls)" -le $(( before + 1 )) ] || fail "the movie went on playing after the close"
# The button is drawn once the window has slid in (later on a loaded machine or under a sanitizer).
bx=""
for _ in $(seq 20); do
  import -window "$MINI" "$WORK/mini.png"
  read -r bx by < <(find_picture "$WORK/mini.png" "$BIN/Images/mini_01_only_1.bmp") && break
  bx=""
  sleep 0.5
done
[ -n "$bx" ] || fail "no movie button in the mini window"
xdotool mousemove --window "$MINI" $(( bx + 20 )) $(( by + 20 )) click 1
sleep 1.5
xwininfo -id "$MAIN" | grep -q IsViewable || fail "the mini window's movie button did not bring the window back"
read -r x y w h < <(frame_geometry "$MAIN")
[ "$w $h" = "1003 571" ] || fail "the main window came back as $w x $h"

# 4. The tray menu's "종료" (its last item).
xdotool windowactivate --sync "$MAIN"
xdotool key alt+F4
sleep 1.5
tray_exit || fail "the tray icon's menu did not open"
for _ in $(seq 100); do
  kill -0 "$PLAYER_PID" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$PLAYER_PID" 2>/dev/null && fail "the tray menu's exit did not end the player within 10 s"
status=0
wait "$PLAYER_PID" || status=$?
[ "$status" -eq 0 ] || fail "the player ended with status $status"
echo "full screen with the floating panel and back, the caption's roll-up and tray, close to the mini window and tray, back home, exit from the tray"
