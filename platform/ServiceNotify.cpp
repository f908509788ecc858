/*
 * Sends one datagram to the socket named in NOTIFY_SOCKET, turning a leading '@' into the abstract
 * namespace's leading zero byte.
 */
#include "platform/ServiceNotify.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace lodgeview {

bool NotifyServiceManager(const std::string& state)
{
    const char* name = std::getenv("NOTIFY_SOCKET");
    if (name == nullptr)
        return false;
    const size_t length = std::strlen(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A usable name starts with '/' or '@', has at least one byte after it, and fits in sun_path;
    // the length check also keeps the memcpy in bounds.
    if ((name[0] != '/' && name[0] != '@') || length < 2 || length >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name, length);
    if (name[0] == '@')
        address.sun_path[0] = '\0'; // abstract: the name is the bytes after the leading zero
    // The address length counts exactly the name's bytes: an abstract name has no terminating
    // zero, so the length alone ends it.
    const socklen_t addressLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);

    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ssize_t sent;
    do {
        sent = sendto(fd, state.data(), state.size(), MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&address),
                      addressLength);
    } while (sent < 0 && errno == EINTR);
    close(fd);
    return sent == static_cast<ssize_t>(state.size());
}

bool NotifyMainProcessReady() { return NotifyServiceManager("MAINPID=" + std::to_string(getpid()) + "\nREADY=1"); }

} // namespace lodgeview
