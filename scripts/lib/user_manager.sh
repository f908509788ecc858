# Sourced after player_env.sh by the scripts that run the terminal under a systemd user manager
# of their own, also on a machine not booted with systemd (a container). Needs WORK and
# XDG_RUNTIME_DIR (prepare_installation). Provides:
#   user_manager_possible     whether this machine can run one: root, systemd, unshare, and a
#                             cgroup2 hierarchy; otherwise says why on stderr
#   start_user_manager        `systemd --user` with this script's environment (its units get it)
#                             in a control group of its own below this process's, in private
#                             mount and cgroup namespaces where /run/systemd/system marks a
#                             systemd machine, with a journald of its own (its journal in
#                             $WORK/journal); sets UM_PID. Units: $XDG_RUNTIME_DIR/systemd/user
#   user_journal [options]    journalctl on that journal, e.g. user_journal --user-unit lodgeview
#   install_terminal_units    the package's lodgeview.service and lodgeview-kiosk.target as the
#                             manager's units, with a drop-in for the run: ExecStart the chain of
#                             $INST (chain_installation), no group condition
#   stop_user_manager         ends the manager and whatever is left in its control group, and
#                             removes the group (for the script's EXIT trap, before stop_all)
# systemctl --user reaches the manager through $XDG_RUNTIME_DIR/systemd/private. (Outside the
# namespace the machine is no systemd machine: systemctl's is-system-running says "offline".)
UM_PID=

# The cgroup2 hierarchy: the unified one of a hybrid set-up, or the only one.
cgroup2_root() {
  local root
  for root in /sys/fs/cgroup/unified /sys/fs/cgroup; do
    [ "$(stat -f -c %T "$root" 2>/dev/null)" = cgroup2fs ] && { echo "$root"; return 0; }
  done
  return 1
}

user_manager_possible() {
  [ "$(id -u)" = 0 ] || { echo "not root: a user manager of the test's own needs namespaces and a control group" >&2; return 1; }
  [ -x /usr/lib/systemd/systemd ] || { echo "no /usr/lib/systemd/systemd" >&2; return 1; }
  command -v unshare > /dev/null || { echo "no unshare" >&2; return 1; }
  cgroup2_root > /dev/null || { echo "no cgroup2 hierarchy" >&2; return 1; }
  unshare -m -C true 2> /dev/null || { echo "unshare of the mount and cgroup namespaces refused" >&2; return 1; }
}

start_user_manager() {
  UM_CGROUP=$(cgroup2_root)$(sed -n 's/^0:://p' /proc/self/cgroup)/lodgeview-um-$$
  UM_CGROUP=${UM_CGROUP//\/\//\/}
  mkdir "$UM_CGROUP" "$WORK/journal"
  mkdir -p "$XDG_RUNTIME_DIR/systemd/user"
  # The subshell moves itself into the group, then becomes the manager: the group is the root of
  # the manager's cgroup namespace, where it mounts cgroup2 as a machine booted with systemd has
  # and takes the user manager's place in it, so that the journal sees user units. journald
  # keeps its journal in the run's folder (/run/log) and never reaches the machine's.
  (
    echo "$BASHPID" > "$UM_CGROUP/cgroup.procs"
    exec unshare -m -C --propagation private bash -c '
      set -e
      mount -t tmpfs tmpfs /run/systemd
      mkdir /run/systemd/system
      mount --bind "$1" /run/log
      [ ! -d /var/log/journal ] || mount -t tmpfs tmpfs /var/log/journal
      mount -t cgroup2 cgroup2 /sys/fs/cgroup
      journald=/sys/fs/cgroup/system.slice/systemd-journald.service
      manager=/sys/fs/cgroup/user.slice/user-$UID.slice/user@$UID.service
      mkdir -p "$journald" "$manager"
      (echo "$BASHPID" > "$journald/cgroup.procs"; exec /usr/lib/systemd/systemd-journald) &
      for _ in $(seq 100); do [ -S /run/systemd/journal/stdout ] && break; sleep 0.1; done
      echo "$$" > "$manager/cgroup.procs"
      exec /usr/lib/systemd/systemd --user --log-target=journal' _ "$WORK/journal"
  ) > "$WORK/user-manager.log" 2>&1 &
  UM_PID=$!
  for _ in $(seq 100); do
    case "$(systemctl --user show -p SystemState --value 2> /dev/null)" in running|degraded) return 0 ;; esac
    kill -0 "$UM_PID" 2> /dev/null || break
    sleep 0.1
  done
  echo "the user manager did not start:" >&2
  cat "$WORK/user-manager.log" >&2
  return 1
}

# journalctl in the manager's mount namespace, where the journal is.
user_journal() {
  nsenter -t "$UM_PID" -m -- journalctl --no-pager "$@"
}

stop_user_manager() {
  [ -n "$UM_PID" ] || return 0
  kill "$UM_PID" 2> /dev/null || true
  for _ in $(seq 100); do kill -0 "$UM_PID" 2> /dev/null || break; sleep 0.1; done
  # What the manager left (it stops its units first; a process that ignored that goes now).
  [ -f "$UM_CGROUP/cgroup.kill" ] && echo 1 > "$UM_CGROUP/cgroup.kill" 2> /dev/null ||
    find "$UM_CGROUP" -name cgroup.procs -exec cat {} + 2> /dev/null | xargs -r kill -KILL 2> /dev/null || true
  for _ in $(seq 50); do
    find "$UM_CGROUP" -depth -type d -exec rmdir {} + 2> /dev/null
    [ -d "$UM_CGROUP" ] || break
    sleep 0.1
  done
  UM_PID=
}

install_terminal_units() {
  local units=$XDG_RUNTIME_DIR/systemd/user
  cp "$(dirname "${BASH_SOURCE[0]}")/../../package/lodgeview.service" \
     "$(dirname "${BASH_SOURCE[0]}")/../../package/lodgeview-kiosk.target" "$units/"
  mkdir -p "$units/lodgeview.service.d"
  printf '[Unit]\nConditionGroup=\n[Service]\nExecStart=\nExecStart=%s "Tavira Start"\n' \
    "$INST/RVSC" > "$units/lodgeview.service.d/run.conf"
  systemctl --user daemon-reload
}
