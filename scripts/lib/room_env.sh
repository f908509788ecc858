# Sourced after player_env.sh, by the scripts that run roomcheck against the substitute server
# (VOD_PORT; WORK and BIN as there). Provides:
#   prepare_room INST   a room as the start-up chain leaves it, around the installation folder
#                       INST, whose NGTV.INI must exist: NGTV.INI names the server and an ad
#                       set of one picture (as OvlSync writes it), the updater's stand-in is in
#                       INST/../AutoUpdate, and the user's registry file ($WORK/config, exported
#                       as XDG_CONFIG_HOME) names INST/.. as Path, the package's layout
#   set_ini FILE SECTION KEY VALUE   sets a key that the file already has (CR LF lines)

set_ini() {
  awk -v s="[$2]" -v k="$3" -v v="$4" 'BEGIN { RS = ORS = "\r\n" }
    /^\[/ { section = $0 } section == s && index($0, k "=") == 1 { $0 = k "=" v } { print }' "$1" > "$WORK/set_ini"
  cat "$WORK/set_ini" > "$1"
}

prepare_room() {
  local inst=$1 root picture
  root=$(dirname "$inst")
  set_ini "$inst/NGTV.INI" SERVER IP 127.0.0.1
  set_ini "$inst/NGTV.INI" SERVER PORT 9100
  set_ini "$inst/NGTV.INI" HTTP PORT "$VOD_PORT"
  set_ini "$inst/NGTV.INI" LOGO_VER VER room1
  picture=$inst/adv/logo/logo/3000_lodge.png
  mkdir -p "$(dirname "$picture")" "$root/AutoUpdate" "$WORK/config/Nestgate"
  cp "$BIN/devserver-media/adv/MAIN/logo/3000_lodge.png" "$picture"
  printf '[MAIN]\r\nLOGO=%s, 1, 0; %s, 3000, 255;\r\n' "$picture" "$picture" >> "$inst/NGTV.INI"
  cp "$BIN/AutoUpdate/RVAU" "$root/AutoUpdate/"
  printf '[Software\\Nestgate]\r\nPath=%s\r\n' "$root" > "$WORK/config/Nestgate/registry.ini"
  unset NESTGATE_REGISTRY
  export XDG_CONFIG_HOME=$WORK/config XDG_RUNTIME_DIR=$WORK/runtime
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
}
