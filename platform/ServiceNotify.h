#pragma once
// The service manager's readiness message (systemd's notification protocol): a datagram of
// "NAME=value" lines to the socket named in NOTIFY_SOCKET, which the manager sets for the
// processes of a unit that accepts notifications. Outside such a unit the variable is unset and
// nothing is sent.
#include <string>

namespace lodgeview {

// Sends state (newline-separated assignments such as "READY=1") to $NOTIFY_SOCKET: a file-system
// path, or an abstract socket when it starts with '@'. True when the datagram was sent; false
// when NOTIFY_SOCKET is unset, names no usable socket, or the send fails (never blocks: the
// manager's socket is a datagram socket and the send is MSG_DONTWAIT).
bool NotifyServiceManager(const std::string& state);

// "MAINPID=<this process>\nREADY=1": this process is the one the unit's restart policy watches
// from now on. The terminal's unit runs the start-up chain, whose first program ends long before
// the player is up; the player names itself when its window is up.
bool NotifyMainProcessReady();

} // namespace lodgeview
