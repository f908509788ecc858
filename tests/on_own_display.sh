#!/usr/bin/env bash
# Runs a command on an X display of its own: Xvfb with the given screen, on a display number it
# picks itself among the free ones, ended after the command. The command's exit status is the
# script's. Usage: on_own_display.sh WxHxDEPTH COMMAND [ARGUMENT...]
set -euo pipefail
WORK=$(mktemp -d)
source "$(dirname "$0")/../scripts/lib/player_env.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT
start_xvfb "$1"
shift
"$@"
