# Sourced after player_env.sh by the scripts that run the whole start-up chain
# RVSC → updater (stand-in) → RVDM → OvlSync → RVMC against the substitute server on loopback.
# Needs BIN (the build's installation folder) and WORK (a scratch folder), both absolute. Provides:
#   chain_installation        the installation folder $INST ($WORK/inst) of the whole chain: copies
#                             of the five programs (each takes its own folder for the installation),
#                             the updater's stand-in in $INST/AutoUpdate going on to RVDM, links to
#                             the libraries, pictures and loading page of BIN, the registry's Path
#                             naming $INST. RVDM looks for the updater in the AutoUpdate folder of
#                             its own folder's parent: $WORK/AutoUpdate is a link to the same folder
#   chain_ini IP UDP          NGTV.INI of $INST: [SERVER] IP (may be empty) and PORT (the
#                             announcements), [HTTP] PORT ($VOD_PORT), the player's options
#   start_chain               RVSC "Tavira Start" in the background; every program of the chain
#                             writes its traces to $TRACE_LOG ($WORK/chain.log)
#   chain_pids                the processes whose program lies in $INST, one per line
#   wait_for_program NAME S   waits up to S seconds for a process of $INST/NAME and prints its pid
#   rvsc_window               the X window id of the server finder's window, if one shows
#   wait_for_window FUNC S    waits up to S seconds for the window the function FUNC names and
#                             prints its id
#   stop_chain                ends the chain's processes and whatever runs in their sessions (the
#                             player's browser-engine processes); installed with stop_all as the
#                             EXIT trap, and Ctrl-C (or a TERM) ends the script through it
TRACE_LOG=$WORK/chain.log

chain_installation() {
  finder_installation
  cp "$BIN/RVDM" "$BIN/OvlSync" "$BIN/RVMC" "$INST/"
  mkdir -p "$INST/AutoUpdate"
  cp "$BIN/AutoUpdate/RVAU" "$INST/AutoUpdate/"
  ln -sf "$BIN"/*.so "$BIN/Image_data" "$BIN/loading.html" "$INST/"
  ln -sfn "$INST/AutoUpdate" "$WORK/AutoUpdate"
  prepare_installation "$INST"
  export RVAU_START_RVDM=1
}

# The player's own default options and delimiter, which RVDM completes with its three.
chain_ini() {
  printf '[SERVER]\r\nIP=%s\r\nPORT=%s\r\n[HTTP]\r\nPORT=%s\r\n[PLAYER]\r\nDelimiter=|\r\nOptions=%s\r\n' \
    "$1" "$2" "$VOD_PORT" ':vout-filter=deinterlace|:deinterlace-mode=linear|http-caching=4000' > "$INST/NGTV.INI"
}

start_chain() {
  "$INST/RVSC" "Tavira Start" >> "$TRACE_LOG" 2>&1 &
}

# The real path of the installation folder; fails until chain_installation has made it. Every
# search for the chain's processes starts from it: an empty folder name would match them all.
chain_root() {
  [ -n "${INST:-}" ] && [ -d "$INST/AutoUpdate" ] && realpath "$INST"
}

# Each program after RVSC is started detached, in a session of its own, so neither the script's
# jobs nor its process group hold them: they are known by where their program lies.
# (find fails on the processes that end while it looks.)
chain_pids() {
  local root
  root=$(chain_root) || return 0
  { find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$root/*" -printf '%h\n' 2>/dev/null || true; } |
    sed 's|^/proc/||'
}

wait_for_program() {
  local pid i
  for i in $(seq $(( $2 * 10 ))); do
    for pid in $(chain_pids); do
      [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$(chain_root)/$1" ]] && { echo "$pid"; return 0; }
    done
    sleep 0.1
  done
  echo "no $1 within $2 s" >&2
  return 1
}

rvsc_window() { xwininfo -root -tree | awk '/"서버 검색"/ && !found { print $1; found = 1 }'; }

wait_for_window() {
  local window
  for _ in $(seq $(( $2 * 10 ))); do
    window=$($1)
    [ -n "$window" ] && { echo "$window"; return 0; }
    sleep 0.1
  done
  echo "no window from $1 within $2 s" >&2
  return 1
}

# Whether process $1 still runs (an ended child of the script stays a zombie until it is waited for).
running() {
  local state
  state=$(sed 's/.*) \(.\).*/\1/' "/proc/$1/stat" 2>/dev/null) && [ "$state" != Z ]
}

stop_chain() {
  local pids victims
  pids=$(chain_pids | tr '\n' ' ')
  [ -n "${pids// }" ] || return 0
  # A process whose session id is a chain program's pid runs in the session that program leads.
  victims=$(ps -e -o pid=,sid= | awk -v chain=" $pids" 'index(chain, " " $1 " ") || index(chain, " " $2 " ") { print $1 }')
  kill $victims 2>/dev/null || true
  for _ in $(seq 50); do
    victims=$(for pid in $victims; do if running "$pid"; then echo "$pid"; fi; done)
    [ -z "$victims" ] && return 0
    sleep 0.1
  done
  kill -KILL $victims 2>/dev/null || true
}

trap 'status=$?; stop_chain; stop_all $status' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
