# Sourced after player_env.sh by the scripts that run OvlSync against the substitute server.
# Needs BIN (the build's installation folder) and WORK. Provides:
#   prepare_ovlsync STANDIN    an installation folder $INST of its own: a copy of OvlSync, the
#                              player's stand-in STANDIN as RVMC (it records its starts in
#                              $INST/RVMC.args) and NGTV.INI (ovlsync_ini)
#   ovlsync_ini                $INST/NGTV.INI anew, naming the server ($VOD_PORT) and nothing else
#   ovlsync_window             the X window id of the sync window (464 x 195), empty without one
#   live_set                   the files of $INST/adv with their checksums, one per line

prepare_ovlsync() {
  INST=$WORK/inst
  mkdir -p "$INST"
  cp "$BIN/OvlSync" "$INST/"
  cp "$1" "$INST/RVMC"
  ovlsync_ini
}

ovlsync_ini() {
  printf '[SERVER]\r\nIP=127.0.0.1\r\n[HTTP]\r\nPORT=%s\r\n' "$VOD_PORT" > "$INST/NGTV.INI"
}

ovlsync_window() {
  xwininfo -root -tree | awk '/ 464x195\+/ && !found { print $1; found = 1 }'
}

live_set() {
  (cd "$INST" && find adv -type f -print0 | sort -z | xargs -0 -r md5sum)
}
