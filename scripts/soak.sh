#!/usr/bin/env bash
# Drives one player process through many movie sessions the way a guest would, against the
# substitute server on loopback under Xvfb with a window manager, and samples what the player
# holds after every session: the proportional set size of all its processes (the player and Qt
# WebEngine's), the player's own resident size, threads and open files, and its X resources.
#
# A session is one play command from the menu page, which the server's autoplay switch gives at a
# steady pace, cycling through a free movie with an advertisement (M1001), a free one without
# (M1002) and a paid one with an advertisement (M2001, whose purchase the page cancels and
# confirms in turn). After each free title's command the guest does one thing, in turn: nothing,
# seek forward and back (Right, Right, Left), full screen in and out (Enter, Enter), Stop on the
# panel, Next and Back on the panel, and closing the window to the mini window and coming back
# through its movie button.
#
# Usage: scripts/soak.sh [options]
#   --sessions N   sessions to run (default 500)
#   --pace S       seconds between play commands (default 6, at least 5)
#   --warmup N     sessions before the growth is measured (default 50, at most half of N)
#   --bin DIR      the programs (default build/bin)
#   --out DIR      where samples.tsv, summary.txt and the logs go (default a fresh temporary folder)
#   --actions LIST the guest's actions to take in turn, comma-separated (default: all of
#                  none,seek,fullscreen,stop,next-back,mini-window)
#   --check MIB    fail unless the growth after the warm-up stays below MIB MiB per 100 sessions and
#                  the player's threads and open files stay level
# Prints one line per session and a summary; the summary's figures are those docs/PERFORMANCE.md
# reports.
set -euo pipefail
cd "$(dirname "$0")/.."

SESSIONS=500 PACE=6 WARMUP=50 BIN=build/bin OUT="" CHECK="" ACTIONS=none,seek,fullscreen,stop,next-back,mini-window
while [ $# -gt 0 ]; do
  case "$1" in
    --sessions) SESSIONS=$2; shift 2 ;;
    --pace) PACE=$2; shift 2 ;;
    --warmup) WARMUP=$2; shift 2 ;;
    --bin) BIN=$2; shift 2 ;;
    --out) OUT=$2; shift 2 ;;
    --check) CHECK=$2; shift 2 ;;
    --actions) ACTIONS=$2; shift 2 ;;
    *) echo "soak.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ "$PACE" -ge 5 ] || { echo "soak.sh: --pace must be at least 5 seconds" >&2; exit 2; }
[ $(( WARMUP * 2 )) -le "$SESSIONS" ] || WARMUP=$(( SESSIONS / 2 ))
BIN=$(cd "$BIN" && pwd)
WORK=${OUT:-$(mktemp -d)}
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
source scripts/lib/player_env.sh
for tool in xdotool openbox xrestop; do
  command -v $tool > /dev/null || { echo "soak.sh: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

fail() {
  echo "FAIL: $*"
  echo "--- player log"; grep -v -e '^ALSA' -e 'audio output' "$WORK/rvmc.log" | tail -n 30
  exit 1
}

TITLES=(M1001 M1002 M2001)
start_vodserver --autoplay "$(IFS=/; echo "${TITLES[*]}"),delay=1000,every=$(( PACE * 1000 )),purchase=alternate"
prepare_installation
start_xvfb
openbox --sm-disable > "$WORK/openbox.log" 2>&1 &
start_player

# The player and every process below it (Qt WebEngine's zygote, renderers and GPU process).
player_processes() {
  local queue=("$PLAYER_PID") pid
  while [ ${#queue[@]} -gt 0 ]; do
    pid=${queue[0]}
    queue=("${queue[@]:1}")
    echo "$pid"
    queue+=($(pgrep -P "$pid" || true))
  done
}

# The proportional set size of the player and of all its processes, and how many there are.
pss_kib() {
  local pid total=0 own=0 count=0 value
  for pid in $(player_processes); do
    value=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || true)
    total=$(( total + ${value:-0} ))
    [ "$pid" != "$PLAYER_PID" ] || own=${value:-0}
    count=$(( count + 1 ))
  done
  printf '%d\t%d\t%d\n' "$total" "$own" "$count"
}

# The X clients on the display (the player's own connection and its video outputs', the window
# manager's) with their windows, pixmaps and the pixmaps' bytes, summed; xrestop itself left out.
x_resources() {
  xrestop -b -m 1 | awk '
    /^[0-9]+ - / { mine = ($0 !~ / - xrestop /); clients += mine }
    mine && /^[ \t]*windows[ \t]*:/ { w += $3 }
    mine && /^[ \t]*pixmaps[ \t]*:/ { p += $3 }
    mine && /^[ \t]*pixmap bytes[ \t]*:/ { b += $4 }
    END { printf "%d\t%d\t%d\t%d\n", clients, w, p, b }'
}

# Play commands the player has handled: each asks the server whether the title is paid.
commands_handled() { grep -c '"cmd":"IF-SCS-23"' "$WORK/requests.jsonl" 2>/dev/null || true; }

wait_for_command() {
  local deadline=$(( SECONDS + PACE * 2 + 10 ))
  while [ "$(commands_handled)" -lt "$1" ]; do
    kill -0 "$PLAYER_PID" 2>/dev/null || fail "the player ended during session $1"
    [ $SECONDS -lt $deadline ] || fail "session $1: no play command within $(( PACE * 2 + 10 )) s"
    sleep 0.2
  done
}

main_window_active() {
  local window
  window=$(player_window)
  [ -n "$window" ] || return 1
  xdotool windowactivate --sync "$window" > /dev/null 2>&1
}

# The guest's action after a free title's command; each takes at most about 3 s.
IFS=, read -r -a ACTION_NAMES <<< "$ACTIONS"

guest_action() {
  case $1 in
    none) ;;
    seek) main_window_active && { xdotool key Right; sleep 0.5; xdotool key Right; sleep 0.5; xdotool key Left; } ;;
    fullscreen) main_window_active && { xdotool key Return; sleep 1; leave_full_screen; } ;;
    stop) click_stop ;;
    next-back) click_panel media_11_1.bmp && sleep 0.5 && click_panel media_10_1.bmp ;;
    mini-window) to_mini_window_and_back ;;
    *) echo "soak.sh: no guest action \"$1\"" >&2; exit 2 ;;
  esac
}

# Enter again, to the full-screen video once it has the focus, until the main window is back in
# front (2 s at the most).
leave_full_screen() {
  local video
  for _ in $(seq 10); do
    # The player's screen-filling window (player_window leaves it out).
    video=$(xwininfo -root -tree | awk '/"Lodgeview TV/ && / 1280x800\+0\+0 / && !found {print $1; found = 1}')
    [ -n "$video" ] && xwininfo -id "$video" | grep -q IsViewable || return 0
    xdotool windowactivate --sync "$video" > /dev/null 2>&1 || true
    xdotool key Return
    sleep 0.2
  done
  echo "the full-screen video did not end on Enter" >&2
  return 1
}

to_mini_window_and_back() {
  local main mini bx by
  main=$(player_window)
  main_window_active && xdotool key alt+F4
  for _ in $(seq 20); do
    mini=$(xwininfo -root -tree | awk '/"Lodgeview TV.* 232x258\+/ && !found {print $1; found = 1}')
    [ -n "$mini" ] && xwininfo -id "$mini" | grep -q IsViewable && break
    mini=""
    sleep 0.1
  done
  [ -n "$mini" ] || { echo "no mini window after closing the main window" >&2; return 1; }
  sleep 0.3
  import -window "$mini" "$WORK/mini.png"
  read -r bx by < <(find_picture "$WORK/mini.png" "$BIN/Images/mini_01_only_1.bmp") ||
    { echo "no movie button in the mini window" >&2; return 1; }
  xdotool mousemove --window "$mini" $(( bx + 20 )) $(( by + 20 )) click 1
  for _ in $(seq 20); do
    xwininfo -id "$main" | grep -q IsViewable && return 0
    sleep 0.1
  done
  echo "the mini window's movie button did not bring the main window back" >&2
  return 1
}

printf 'session\tseconds\ttitle\taction\tpss_kib\tplayer_pss_kib\tprocesses\trss_kib\tthreads\tfiles\tx_clients\tx_windows\tx_pixmaps\tx_pixmap_bytes\n' \
  > "$WORK/samples.tsv"
started=$SECONDS
actions=0 failed_actions=0
# Microseconds since the epoch.
now_us() { echo "${EPOCHREALTIME/./}"; }

wait_for_command 1
for session in $(seq "$SESSIONS"); do
  command_seen=$(now_us)
  title=${TITLES[$(( (session - 1) % ${#TITLES[@]} ))]}
  action=-
  if [ "$title" != M2001 ]; then
    # The command's own work first (authorisation, the last movie stopped, the new one started):
    # meanwhile the window shows the loading picture.
    sleep 1.5
    action=${ACTION_NAMES[$(( actions % ${#ACTION_NAMES[@]} ))]}
    guest_action "$action" 2>> "$WORK/actions.err" || {
      failed_actions=$(( failed_actions + 1 ))
      cp "$WORK/window.png" "$WORK/failed-action-$session.png" 2>/dev/null || true
    }
    actions=$(( actions + 1 ))
  fi
  # Sampled at the same moment of every session: a second before the next play command.
  rest=$(( command_seen + (PACE - 1) * 1000000 - $(now_us) ))
  [ "$rest" -le 0 ] || sleep "$(( rest / 1000000 )).$(printf %06d $(( rest % 1000000 )))"
  status=/proc/$PLAYER_PID/status
  rss=$(awk '/^VmRSS:/ {print $2}' "$status")
  threads=$(awk '/^Threads:/ {print $2}' "$status")
  files=$(ls "/proc/$PLAYER_PID/fd" | wc -l)
  printf '%d\t%d\t%s\t%s\t%s\t%d\t%d\t%d\t%s\n' "$session" $(( SECONDS - started )) "$title" "$action" "$(pss_kib)" \
    "$rss" "$threads" "$files" "$(x_resources)" | tee -a "$WORK/samples.tsv"
  [ "$session" -eq "$SESSIONS" ] || wait_for_command $(( session + 1 ))
done

# Growth, in MiB per 100 sessions after the warm-up: the difference between the medians of the
# second and the first half, over the sessions between the halves' middles. Medians, because what
# the player holds depends on the moment of its session (a movie playing or stopped, a purchase
# page's process just ended) and swings by tens of MiB from one sample to the next. Threads,
# files and X resources take a few values by the same moments (a movie's threads and connection,
# the windows of the full-screen video or the mini window): each is level when the median of the
# second half exceeds that of the first by no more than the spread of those values, which a leak
# of one a session passes within a few dozen sessions (threads) or a few hundred (windows).
awk -F'\t' -v warmup="$WARMUP" -v actions="$actions" -v failed="$failed_actions" -v pace="$PACE" '
  function median(column, from, to,    i, j, k, v, m) {
    m = 0
    for (i = from; i <= to; i++) { split(row[i], f, "\t"); v[++m] = f[column] }
    for (i = 2; i <= m; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { k = v[j]; v[j] = v[j - 1]; v[j - 1] = k }
    return m % 2 ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
  }
  function growth(column,    h) {
    h = int(n / 2)
    return (median(column, n - h + 1, n) - median(column, 1, h)) / 1024 / (n - h) * 100
  }
  NR == 1 || $1 <= warmup { next }
  { row[++n] = $0 }
  END {
    split("threads files x_clients x_windows", names, " ")
    split("9 10 11 12", columns, " ")
    split("16 6 2 160", slack, " ")
    h = int(n / 2)
    printf "sessions\t%d (pace %d s, warm-up %d; guest actions %d, %d failed)\n", warmup + n, pace, warmup, actions, failed
    printf "pss_mib\t%.0f after the warm-up, %.0f at the end (medians of the halves)\n", median(5, 1, int(n / 2)) / 1024, median(5, n - int(n / 2) + 1, n) / 1024
    printf "growth_mib_per_100\t%.1f\n", growth(5)
    printf "player_pss_growth_mib_per_100\t%.1f\n", growth(6)
    printf "player_rss_growth_mib_per_100\t%.1f\n", growth(8)
    for (c = 1; c <= 4; c++) {
      before = median(columns[c], 1, h); after = median(columns[c], n - h + 1, n)
      printf "%s\t%d then %d (medians of the halves)\t%s\n", names[c], before, after, after <= before + slack[c] ? "level" : "growing"
    }
  }' "$WORK/samples.tsv" | tee "$WORK/summary.txt"
echo "samples: $WORK/samples.tsv"

if [ -n "$CHECK" ]; then
  read -r growth < <(awk -F'\t' '$1 == "growth_mib_per_100" {print $2}' "$WORK/summary.txt")
  awk -v g="$growth" -v limit="$CHECK" 'BEGIN { exit !(g < limit) }' ||
    fail "the player grew by $growth MiB per 100 sessions after the warm-up (limit $CHECK)"
  ! grep -q 'growing$' "$WORK/summary.txt" || fail "not level: $(grep 'growing$' "$WORK/summary.txt" | cut -f1 | xargs)"
  # A missed action (a button looked for while the window was still changing) is reported, not
  # failed: the soak is about what the player holds.
  [ "$failed_actions" -eq 0 ] || echo "soak: $failed_actions of $actions guest actions missed their target (see $WORK/actions.err)"
  echo "soak: growth $growth MiB per 100 sessions, below $CHECK; threads, files and X resources level"
fi
