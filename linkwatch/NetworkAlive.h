#pragma once
// The checker behind LinkWatch's exports and the system services it asks, as seams for tests.
#include "linkwatch/LinkWatch.h"

#include <netdb.h>
#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lodgeview {

// One entry of the system's interface list: an interface's IFF_* flags and one of its
// addresses (ss_family AF_UNSPEC for an entry without one).
struct InterfaceAddress {
    unsigned flags = 0;
    sockaddr_storage address{};
};

// Every address of every interface (getifaddrs); empty when the system cannot list them.
std::vector<InterfaceAddress> AllInterfaces();
// The interfaces' IPv4 addresses with each interface's flags (SIOCGIFCONF, up to 64): a tenth of
// the cost of AllInterfaces.
std::vector<InterfaceAddress> Ipv4Interfaces();
// The list the connected state is decided on: the interfaces' IPv4 addresses when one of them
// is connected, else AllInterfaces.
std::vector<InterfaceAddress> SystemInterfaces();

// SystemInterfaces as it stood at the kernel's last announcement of a change to a link or an
// address: a routing netlink socket subscribed to those changes, opened on first use and held
// for the process, tells whether the list must be read again, so an unchanged system costs one
// system call. Without that socket every call reads the list.
std::vector<InterfaceAddress> WatchedSystemInterfaces();

// The connected state: an interface that is up with its carrier (IFF_UP and IFF_RUNNING), not
// the loopback, with an IPv4 or IPv6 address outside the loopback ranges.
bool HasConnectedInterface(const std::vector<InterfaceAddress>& interfaces);

// Host and port (decimal text) of the server a check URL names.
struct CheckTarget {
    std::string host;
    std::string port;
    bool operator==(const CheckTarget& other) const { return host == other.host && port == other.port; }
};

// "[scheme://][user@]host[:port][/path...]" (also "?" or "#" after the host); a name takes
// letters, digits, ".", "-" and "_", an IPv6 address stands in brackets; the port is 1..65535,
// by default 443 for https and 80 otherwise. nullopt for an empty or malformed URL.
std::optional<CheckTarget> ParseCheckUrl(const std::string& url);

// The system's services the checker relies on.
struct NetworkProbe {
    std::function<std::vector<InterfaceAddress>()> interfaces = WatchedSystemInterfaces;
    // getaddrinfo's contract. Runs on a thread of its own that may outlive the check, so it must
    // own everything it uses.
    std::function<int(const char* host, const char* port, const addrinfo* hints, addrinfo** result)> resolve = ::getaddrinfo;
    // Bound of a reachability check: name resolution and connection attempts together.
    std::chrono::milliseconds timeLimit{LINKWATCH_TIME_LIMIT_MS};
};

// A TCP connection to the target can be opened within the probe's time limit (tried on each of
// its addresses in the resolver's order; the connection is closed at once).
bool CanConnect(const CheckTarget& target, const NetworkProbe& probe);

// The checker. Safe for concurrent use: the state is read and written under its lock, the
// checks themselves run outside it.
class CNetworkAlive {
public:
    explicit CNetworkAlive(NetworkProbe probe = {});

    // Runs the checks of flags (NETCHECK_*, low 8 bits); a failure stores its code.
    bool IsAlive(int flags);
    int ErrorCode() const;
    // The text of the current error code.
    const wchar_t* GetErrorMessage() const;
    // Parsed here, once: an IP address is kept resolved, a name is looked up at every check.
    void SetURL(const std::string& url);

private:
    struct CheckUrl {
        std::optional<CheckTarget> target;       // nullopt: empty or malformed
        std::shared_ptr<const addrinfo> numeric; // the target's addresses when its host is an IP address
    };
    bool Fail(int code);

    const NetworkProbe probe_;
    mutable std::mutex mutex_;
    int errorCode_ = NETERR_NONE;
    std::shared_ptr<const CheckUrl> checkUrl_; // null before the first SetURL
};

} // namespace lodgeview
