#!/usr/bin/env bash
# check_deb.sh <build folder>: builds the Debian package with CPack and checks it without
# installing it on this machine:
#  - its files (the system's programs, libraries and content; nothing of the development kit)
#    and its control data (dependencies from dpkg-shlibdeps, conffiles, maintainer scripts);
#  - `cmake --install` (staged with DESTDIR) installs the same files;
#  - lintian without errors;
#  - the user units (systemd-analyze verify, where systemd is installed: nothing to report) and
#    the kiosk session (its entry names its script, the script and the openbox configuration
#    parse);
#  - the maintainer scripts on the unpacked tree ($DPKG_ROOT; group commands stubbed): NGTV.INI
#    made once and kept by an upgrade, the room's files kept on remove and deleted on purge;
#  - roomcheck from the unpacked tree against the substitute server (every line OK) and
#    against a closed port (the server lines fail, exit 1, within the time bound), NGTV.INI
#    unchanged by both.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
BIN=$BUILD/bin
WORK=$(mktemp -d)
source "$(dirname "$0")/../../scripts/lib/player_env.sh"
source "$(dirname "$0")/../../scripts/lib/room_env.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/deb" > "$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log"; fail "cpack"; }
deb=$(echo "$WORK"/deb/lodgeview_*.deb)
[ -f "$deb" ] || fail "no package in $WORK/deb"
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"

# Files: the installation folder holds exactly the system's files; the updater's folder is empty.
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||; s|/$||' | sort > "$WORK/files"
programs=opt/lodgeview/bin
expected_top="LibCipher.so LinkWatch.so MVK_PPVModule.so MacProbe.so NGTV.INI.default OverlayKit.so OvlSync RVDM RVMC RVSC SetupPanel Image_data Images loading.html roomcheck roomcheck.ts"
top=$(sed -n "s|^$programs/\([^/]*\)$|\1|p" "$WORK/files" | sort | tr '\n' ' ')
[ "$top" = "$(echo $expected_top | tr ' ' '\n' | sort | tr '\n' ' ')" ] || fail "the installation folder holds: $top"
for f in $programs/Images/lodgeview_logo.jpg $programs/Image_data/ppv opt/lodgeview/AutoUpdate \
    etc/xdg/Nestgate/registry.ini etc/xdg/autostart/lodgeview-start.desktop usr/share/applications/lodgeview.desktop \
    usr/share/icons/hicolor/64x64/apps/lodgeview.png usr/share/doc/lodgeview/copyright usr/share/doc/lodgeview/changelog.gz \
    usr/lib/systemd/user/lodgeview.service usr/lib/systemd/user/lodgeview-kiosk.target usr/share/xsessions/lodgeview-kiosk.desktop \
    usr/libexec/lodgeview/kiosk-session etc/xdg/lodgeview/openbox/rc.xml usr/share/doc/lodgeview/examples/lightdm-autologin.conf; do
  grep -qx "$f" "$WORK/files" || fail "missing $f"
done
! grep -q '^opt/lodgeview/AutoUpdate/' "$WORK/files" || fail "the updater's folder is not empty"
# `cmake --install` outside CPack installs the same files (at / by default; staged here).
DESTDIR="$WORK/installed" cmake --install "$BUILD" > "$WORK/install.log" || { cat "$WORK/install.log"; fail "cmake --install"; }
(cd "$WORK/installed" && find . -mindepth 1 | sed 's|^\./||' | sort) > "$WORK/installed.files"
diff "$WORK/files" "$WORK/installed.files" > "$WORK/install.diff" ||
  { cat "$WORK/install.diff"; fail "cmake --install and the package differ"; }
! grep -Eq '^opt/lodgeview/bin/.*(\.drawn|devserver|vodserver|standin)' "$WORK/files" || fail "development kit files in the package"

# Control data.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libc6 libqt6webenginecore6 libqt6widgets6 libvlc5 libcurl4 libpugixml1v5 \
    libqt6webenginecore6-bin libvlc-bin vlc-plugin-base vlc-plugin-video-output fonts-nanum adduser openbox trayer; do
  [[ ", $depends," == *", $d "* || ", $depends," == *", $d,"* ]] || fail "Depends lacks $d: $depends"
done
dpkg-deb -e "$deb" "$WORK/control"
printf '/etc/xdg/Nestgate/registry.ini\n/etc/xdg/autostart/lodgeview-start.desktop\n/etc/xdg/lodgeview/openbox/rc.xml\n' |
  cmp - "$WORK/control/conffiles" || fail "conffiles"
[ -x "$WORK/control/postinst" ] && [ -x "$WORK/control/postrm" ] || fail "maintainer scripts"

lintian --fail-on error "$deb" > "$WORK/lintian.txt" 2>&1 || { cat "$WORK/lintian.txt"; fail "lintian"; }
sed 's/^/lintian: /' "$WORK/lintian.txt"

# The maintainer scripts on the unpacked tree, with the system's group left alone.
ROOT=$WORK/root
INST=$ROOT/opt/lodgeview/bin
dpkg-deb -x "$deb" "$ROOT"
grep -qx 'Path=/opt/lodgeview' "$ROOT/etc/xdg/Nestgate/registry.ini" || fail "the system-wide registry's Path"

# The user units, with the programs they start looked for in the unpacked tree; systemd-analyze
# reports any key it does not know, a missing program or dependency.
units=$ROOT/usr/lib/systemd/user
if command -v systemd-analyze > /dev/null; then
  mkdir -p "$WORK/units" "$WORK/runtime" && chmod 700 "$WORK/runtime"
  sed "s|/opt/lodgeview/|$ROOT/opt/lodgeview/|" "$units/lodgeview.service" > "$WORK/units/lodgeview.service"
  cp "$units/lodgeview-kiosk.target" "$WORK/units/"
  XDG_RUNTIME_DIR=$WORK/runtime systemd-analyze --user verify "$WORK/units/lodgeview.service" "$WORK/units/lodgeview-kiosk.target" \
    > "$WORK/verify.txt" 2>&1 || { cat "$WORK/verify.txt"; fail "systemd-analyze verify"; }
  [ ! -s "$WORK/verify.txt" ] || { cat "$WORK/verify.txt"; fail "systemd-analyze verify reports"; }
  echo "systemd-analyze verify: lodgeview.service, lodgeview-kiosk.target"
else
  echo "systemd-analyze is missing: the units are not verified"
fi
grep -qx 'ExecStart=/opt/lodgeview/bin/RVSC "Tavira Start"' "$units/lodgeview.service" || fail "the unit's ExecStart"
session=$(sed -n 's/^Exec=//p' "$ROOT/usr/share/xsessions/lodgeview-kiosk.desktop")
[ "$session" = /usr/libexec/lodgeview/kiosk-session ] && [ -x "$ROOT$session" ] || fail "the kiosk session's entry names $session"
sh -n "$ROOT$session" || fail "the kiosk session's script"
python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$ROOT/etc/xdg/lodgeview/openbox/rc.xml" || fail "openbox's configuration"
mkdir "$WORK/stubs"
printf '#!/bin/sh\nexit 0\n' > "$WORK/stubs/getent"
printf '#!/bin/sh\necho "$@" >> %s/chgrp.txt\n' "$WORK" > "$WORK/stubs/chgrp"
chmod +x "$WORK/stubs"/*
maintainer() { DPKG_ROOT=$ROOT PATH="$WORK/stubs:$PATH" "$WORK/control/$1" "${@:2}"; }
maintainer postinst configure
cmp "$INST/NGTV.INI.default" "$INST/NGTV.INI" || fail "NGTV.INI is not the default after installing"
[ "$(stat -c %a "$INST" "$ROOT/opt/lodgeview/AutoUpdate" "$INST/NGTV.INI" | tr '\n' ' ')" = "2775 2775 664 " ] || fail "modes"
grep -q "^lodgeview $INST $ROOT/opt/lodgeview/AutoUpdate $INST/NGTV.INI$" "$WORK/chgrp.txt" || fail "group"

# The room's settings for this run, the user's registry file before the package's own.
start_vodserver
prepare_room "$INST"
export XDG_CONFIG_DIRS=$ROOT/etc/xdg
cp "$INST/NGTV.INI" "$WORK/NGTV.INI.before"

roomcheck() { # roomcheck OUTPUT [options]: the exit code; the time taken in ms in $took
  local start=$(date +%s%N) code=0
  "$INST/roomcheck" "${@:2}" > "$WORK/$1" 2> "$WORK/$1.err" || code=$?
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  sed "s/^/roomcheck: /" "$WORK/$1"
  return $code
}
roomcheck healthy.txt || fail "roomcheck against the substitute server"
echo "roomcheck with a healthy server: $took ms"
[ "$(grep -c '^OK ' "$WORK/healthy.txt")" = 10 ] || fail "not every check passed"
grep -q "^OK .*updater .*AutoUpdate/RVAU (Path from $WORK/config/Nestgate/registry.ini)" "$WORK/healthy.txt" || fail "updater line"

code=0
roomcheck closed.txt --server 127.0.0.1:1 || code=$?
echo "roomcheck with a closed port: exit $code in $took ms"
[ "$code" = 1 ] || fail "exit code $code with a closed port"
[ "$took" -lt 15000 ] || fail "the run took $took ms"
[ "$(grep '^FAIL' "$WORK/closed.txt" | awk '{ print $2 }' | tr '\n' ' ')" = "server site menu " ] || fail "other lines failed"
grep -q "^FAIL  server .*no answer to IF-ONS-43 from http://127.0.0.1:1" "$WORK/closed.txt" || fail "server line"
cmp "$WORK/NGTV.INI.before" "$INST/NGTV.INI" || fail "roomcheck changed NGTV.INI"

# Upgrade: the room's NGTV.INI stays. Remove: the room's files stay. Purge: they go, and the
# folders with them but for the outside updater's.
maintainer postinst configure 0.1
cmp "$WORK/NGTV.INI.before" "$INST/NGTV.INI" || fail "the upgrade changed NGTV.INI"
touch "$INST/logo.ini" "$INST/MediaSearch.dat" "$INST/viewing.rec"
mkdir "$INST/adv_tmp"
room="$INST/NGTV.INI $INST/logo.ini $INST/MediaSearch.dat $INST/viewing.rec $INST/adv/logo/logo/3000_lodge.png $INST/adv_tmp"
# dpkg's part of a removal: the package's files, then its folders that are left empty.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | (cd "$ROOT" && xargs rm -f)
dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && $6 != "./" { print $6 }' | sort -r | (cd "$ROOT" && xargs rmdir --ignore-fail-on-non-empty)
maintainer postrm remove
for f in $room; do [ -e "$f" ] || fail "remove deleted $f"; done
maintainer postrm purge
for f in $room; do [ ! -e "$f" ] || fail "purge left $f"; done
[ ! -e "$INST" ] || fail "purge left $(ls -A "$INST")"
[ -x "$ROOT/opt/lodgeview/AutoUpdate/RVAU" ] || fail "purge deleted the outside updater"
rm "$ROOT/opt/lodgeview/AutoUpdate/RVAU"
maintainer postrm purge
[ ! -e "$ROOT/opt/lodgeview" ] || fail "purge left /opt/lodgeview"
echo "package checks passed"
