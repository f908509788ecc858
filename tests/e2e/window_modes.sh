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
REMOVE_WORK_WHEN_PASSED=1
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

panel_hidden() { ! panel_at_bottom; }

polls() { requests_table | awk -F'\t' '$2 == "IF-VLC-30"' | wc -l; }
polled_since() { [ "$(polls)" -ge "$1" ]; }

window_is() { xwininfo -id "$1" | grep -q "$2"; }
frame_size() { local w h; read -r _ _ w h < <(frame_geometry "$1"); echo "$w $h"; }
frame_size_is() { [ "$(frame_size "$1")" = "$2" ]; }
has_tray_icon() { tray_icon | grep -q .; }
# "x y" of the mini window's movie button, once the window has slid in and drawn it; the button
# shows its second picture while the pointer is over it (the tray menu may have left it there).
movie_button() {
  MINI=$(mini_window) || return 1
  import -window "$MINI" "$WORK/mini.png"
  find_picture "$WORK/mini.png" "$BIN/Images/mini_01_only_1.bmp" ||
    find_picture "$WORK/mini.png" "$BIN/Images/mini_01_only_2.bmp"
}
# The mini window: the viewable one of its size (it may be made anew as it shows).
mini_window() {
  local id
  for id in $(xwininfo -root -tree | awk '/"Lodgeview TV.* 232x258\+/ {print $1}'); do
    window_is "$id" IsViewable && { echo "$id"; return 0; }
  done
  return 1
}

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
has_fullscreen_video() { [ -n "$(fullscreen_video)" ]; }
no_fullscreen_video() { [ -z "$(fullscreen_video)" ]; }

shot() { [ -z "$SHOTS" ] || import -window root "$SHOTS/$1"; }

start_vodserver --autoplay M1002,delay=500
prepare_installation
start_xvfb
openbox --sm-disable > "$WORK/openbox.log" 2>&1 &
trayer --edge bottom --align right --widthtype pixel --width 48 --height 24 > "$WORK/trayer.log" 2>&1 &
start_player
wait_for_trace "movie picture M1002 " 30 || fail "the movie did not start"
MAIN=$(player_window)

# 1. Home size with the frame; full screen with the floating panel, and back.
eventually 5 frame_size_is "$MAIN" "1003 571" ||
  fail "the main window's frame is $(frame_size "$MAIN"), not 1003 x 571"
xdotool windowactivate --sync "$MAIN"
xdotool key Return
eventually 5 has_fullscreen_video || fail "Enter did not turn the playing video full screen"
xdotool mousemove 640 10
eventually 3 panel_hidden || fail "the panel shows over the full-screen video with the pointer at the top"
xdotool mousemove 640 790
eventually 3 panel_at_bottom || fail "the panel does not show at the bottom of the full-screen video"
shot fullscreen-panel.png
xdotool key Return
eventually 5 panel_at_bottom "$MAIN" || fail "the panel is not docked at the bottom of the window after full screen"

# 2. The caption's roll-up and tray buttons.
xdotool windowactivate --sync "$MAIN"
[ -z "$SHOTS" ] || import -window "$MAIN" "$SHOTS/main-window-caption.png"
caption_button rollup || fail "no roll-up button in the window's caption"
eventually 5 has_fullscreen_video || fail "the roll-up button did not turn the playing video full screen"
xdotool key Return
eventually 5 no_fullscreen_video || fail "Enter did not end the roll-up's full screen"
eventually 5 panel_at_bottom "$MAIN" || fail "the panel is not docked in the window after the roll-up's full screen"
caption_button tray || fail "no tray button in the window's caption"
eventually 5 window_is "$MAIN" IsUnMapped || fail "the tray button did not hide the window"
eventually 5 has_tray_icon || fail "no tray icon after the tray button"
before=$(polls)
eventually 10 polled_since $(( before + 2 )) || fail "the movie did not go on behind the tray icon"
tray_menu first || fail "the tray icon's menu did not open"
eventually 5 window_is "$MAIN" IsViewable || fail "the tray menu's \"Lodgeview Movie\" did not bring the window back"
eventually 5 panel_at_bottom "$MAIN" || fail "the window came back from the tray without its panel"

# 3. Close: movie stopped, mini window whole in the corner, tray icon; back with the movie button.
xdotool windowactivate --sync "$MAIN"
before=$(polls)
xdotool key alt+F4
eventually 5 window_is "$MAIN" IsUnMapped || fail "the main window did not hide"
eventually 5 mini_window > /dev/null || fail "no mini window"
MINI=$(mini_window)
read -r x y w h < <(frame_geometry "$MINI")
[ $(( x + w )) -eq 1280 ] && [ $(( y + h )) -le 800 ] && [ "$y" -ge 0 ] ||
  fail "the mini window's frame ($w x $h at $x,$y) is not whole in the bottom-right corner of 1280 x 800"
has_tray_icon || fail "no tray icon"
shot mini-window.png
# A stopped movie polls no more: two seconds in which at most the poll under way at the close comes.
sleep 2
[ "$(polls)" -le $(( before + 1 )) ] || fail "the movie went on playing after the close"
# The button is drawn once the window has slid in (later on a loaded machine or under a sanitizer).
eventually 20 movie_button > /dev/null || fail "no movie button in the mini window"
read -r bx by < <(movie_button)
xdotool mousemove --window "$MINI" $(( bx + 20 )) $(( by + 20 )) click 1
eventually 5 window_is "$MAIN" IsViewable || fail "the mini window's movie button did not bring the window back"
eventually 5 frame_size_is "$MAIN" "1003 571" || fail "the main window came back as $(frame_size "$MAIN")"

# 4. The tray menu's "종료" (its last item).
xdotool windowactivate --sync "$MAIN"
xdotool key alt+F4
eventually 5 window_is "$MAIN" IsUnMapped || fail "the main window did not hide"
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
