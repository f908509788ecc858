#include "linkwatch/NetworkAlive.h"

#include "platform/Text.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace lodgeview {
namespace {

using Clock = std::chrono::steady_clock;
using AddressList = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool IsLoopbackAddress(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        return (ntohl(v4.sin_addr.s_addr) >> 24) == 127;
    }
    return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6&>(address).sin6_addr);
}

bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'; }

// "1".."65535" without sign or blanks.
bool IsPort(const std::string& text)
{
    const std::optional<std::uint16_t> port = ReadInteger<std::uint16_t>(text);
    return text.size() <= 5 && port && *port >= 1;
}

// The addresses of a target whose host is an IP address; a null list for a name.
AddressList NumericAddresses(const CheckTarget& target)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* numeric = nullptr;
    if (::getaddrinfo(target.host.c_str(), target.port.c_str(), &hints, &numeric) != 0)
        numeric = nullptr;
    return AddressList(numeric, ::freeaddrinfo);
}

// The state a name lookup shares with the check that waits for it; whichever lets go last
// frees it, so a lookup that misses the deadline cleans up after itself.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    addrinfo* result = nullptr;
    ~Lookup()
    {
        if (result)
            ::freeaddrinfo(result);
    }
};

// The addresses of the target: an IP address at once, a name through the probe's resolver on a
// thread of its own, waited for until the deadline. A null list when there is none in time.
AddressList Resolve(const CheckTarget& target, const NetworkProbe& probe, Clock::time_point deadline)
{
    if (AddressList numeric = NumericAddresses(target))
        return numeric;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    auto lookup = std::make_shared<Lookup>();
    try {
        std::thread([lookup, resolve = probe.resolve, target, hints] {
            addrinfo* result = nullptr;
            const bool found = resolve(target.host.c_str(), target.port.c_str(), &hints, &result) == 0;
            const std::lock_guard<std::mutex> lock(lookup->mutex);
            lookup->result = found ? result : nullptr;
            lookup->finished = true;
            lookup->done.notify_one();
        }).detach();
    } catch (const std::system_error&) {
        return AddressList(nullptr, ::freeaddrinfo);
    }
    std::unique_lock<std::mutex> lock(lookup->mutex);
    lookup->done.wait_until(lock, deadline, [&] { return lookup->finished; });
    return AddressList(std::exchange(lookup->result, nullptr), ::freeaddrinfo);
}

// One connection attempt, given up at the deadline: a blocking connect bounded by the send
// time-out (which connect honours), so that a server that answers at once costs one system call
// more than a bare connect; one interrupted by a signal goes on in the background and is waited
// for.
bool ConnectBy(const addrinfo& address, Clock::time_point deadline)
{
    const auto microsecondsLeft = std::chrono::ceil<std::chrono::microseconds>(deadline - Clock::now()).count();
    if (microsecondsLeft <= 0)
        return false;
    const Descriptor owned{::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol)};
    const int fd = owned.fd;
    const timeval limit{static_cast<time_t>(microsecondsLeft / 1000000), static_cast<suseconds_t>(microsecondsLeft % 1000000)};
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0)
        return false;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0)
        return true;
    if (errno != EINTR)
        return false;
    pollfd writable{fd, POLLOUT, 0};
    for (;;) {
        const auto millisecondsLeft = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (millisecondsLeft <= 0)
            return false;
        const int ready = ::poll(&writable, 1, static_cast<int>(millisecondsLeft));
        if (ready > 0)
            break;
        if (ready == 0 || errno != EINTR)
            return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

} // namespace

std::vector<InterfaceAddress> Ipv4Interfaces()
{
    std::vector<InterfaceAddress> list;
    const Descriptor owned{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    ifreq requests[64];
    ifconf conf{};
    conf.ifc_len = sizeof requests;
    conf.ifc_req = requests;
    if (owned.fd < 0 || ::ioctl(owned.fd, SIOCGIFCONF, &conf) != 0)
        return list;
    for (std::size_t i = 0; i < conf.ifc_len / sizeof(ifreq); ++i) {
        ifreq flags = requests[i];
        if (::ioctl(owned.fd, SIOCGIFFLAGS, &flags) != 0)
            continue;
        InterfaceAddress item;
        item.flags = static_cast<unsigned short>(flags.ifr_flags);
        std::memcpy(&item.address, &requests[i].ifr_addr, sizeof(sockaddr_in));
        list.push_back(item);
    }
    return list;
}

std::vector<InterfaceAddress> AllInterfaces()
{
    std::vector<InterfaceAddress> list;
    ifaddrs* first = nullptr;
    if (::getifaddrs(&first) != 0)
        return list;
    for (const ifaddrs* entry = first; entry; entry = entry->ifa_next) {
        InterfaceAddress item;
        item.flags = entry->ifa_flags;
        if (entry->ifa_addr && (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6))
            std::memcpy(&item.address, entry->ifa_addr,
                        entry->ifa_addr->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
        list.push_back(item);
    }
    ::freeifaddrs(first);
    return list;
}

std::vector<InterfaceAddress> SystemInterfaces()
{
    // The IPv4 list costs a few system calls, getifaddrs (two netlink dumps) about as much as
    // a connection on loopback; the full list is read only when the short one does not decide.
    std::vector<InterfaceAddress> list = Ipv4Interfaces();
    return HasConnectedInterface(list) ? list : AllInterfaces();
}

namespace {

// The interface list, read again only after the kernel announced a change of a link (flags,
// carrier) or of an IPv4 or IPv6 address. The socket is subscribed before the first read, so a
// change during a read is announced and read at the next call.
class InterfaceWatch {
public:
    InterfaceWatch()
    {
        fd_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~InterfaceWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    InterfaceWatch(const InterfaceWatch&) = delete;
    InterfaceWatch& operator=(const InterfaceWatch&) = delete;

    std::vector<InterfaceAddress> Interfaces()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (fd_ < 0)
            return SystemInterfaces();
        if (Announced() || !known_) {
            list_ = SystemInterfaces();
            known_ = true;
        }
        return list_;
    }

private:
    // Takes every announcement waiting; true when there was one, or when announcements were
    // lost (the queue overflowed) or cannot be read.
    bool Announced()
    {
        bool announced = false;
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n >= 0)
                announced = true;
            else if (errno == EAGAIN || errno == EWOULDBLOCK)
                return announced;
            else if (errno != EINTR)
                return true;
        }
    }

    int fd_ = -1;
    std::mutex mutex_;
    bool known_ = false;
    std::vector<InterfaceAddress> list_;
};

} // namespace

std::vector<InterfaceAddress> WatchedSystemInterfaces()
{
    static InterfaceWatch watch;
    return watch.Interfaces();
}

bool HasConnectedInterface(const std::vector<InterfaceAddress>& interfaces)
{
    return std::any_of(interfaces.begin(), interfaces.end(), [](const InterfaceAddress& entry) {
        const unsigned connected = IFF_UP | IFF_RUNNING;
        const int family = entry.address.ss_family;
        return (entry.flags & (connected | IFF_LOOPBACK)) == connected && (family == AF_INET || family == AF_INET6) &&
               !IsLoopbackAddress(entry.address);
    });
}

std::optional<CheckTarget> ParseCheckUrl(const std::string& url)
{
    std::string scheme;
    std::size_t start = 0;
    if (const std::size_t separator = url.find("://"); separator != std::string::npos) {
        scheme = url.substr(0, separator);
        std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        start = separator + 3;
    }
    std::string authority = url.substr(start, url.find_first_of("/?#", start) - start);
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);

    CheckTarget target;
    std::string rest; // ":port" or nothing
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos)
            return std::nullopt;
        target.host = authority.substr(1, close - 1);
        rest = authority.substr(close + 1);
        in6_addr ignored;
        if (::inet_pton(AF_INET6, target.host.c_str(), &ignored) != 1)
            return std::nullopt;
    } else {
        const std::size_t colon = authority.find(':');
        target.host = authority.substr(0, colon);
        rest = colon == std::string::npos ? "" : authority.substr(colon);
        if (target.host.empty() || !std::all_of(target.host.begin(), target.host.end(), IsNameCharacter))
            return std::nullopt;
    }
    if (!rest.empty() && rest.front() != ':')
        return std::nullopt;
    target.port = rest.size() > 1 ? rest.substr(1) : scheme == "https" ? "443" : "80";
    if (!IsPort(target.port))
        return std::nullopt;
    return target;
}

namespace {

bool ConnectAny(const addrinfo* addresses, Clock::time_point deadline)
{
    for (const addrinfo* address = addresses; address && Clock::now() < deadline; address = address->ai_next) {
        if (ConnectBy(*address, deadline))
            return true;
    }
    return false;
}

} // namespace

bool CanConnect(const CheckTarget& target, const NetworkProbe& probe)
{
    const auto deadline = Clock::now() + probe.timeLimit;
    return ConnectAny(Resolve(target, probe, deadline).get(), deadline);
}

CNetworkAlive::CNetworkAlive(NetworkProbe probe) : probe_(std::move(probe)) {}

bool CNetworkAlive::IsAlive(int flags)
{
    flags &= 0xFF;
    if ((flags & NETCHECK_LAN) && !HasConnectedInterface(probe_.interfaces()))
        return Fail(NETERR_LAN);
    if (!(flags & NETCHECK_URL))
        return true;
    std::shared_ptr<const CheckUrl> url;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        url = checkUrl_;
    }
    if (!url || !url->target)
        return Fail(NETERR_INTERNET);
    const bool reachable =
        url->numeric ? ConnectAny(url->numeric.get(), Clock::now() + probe_.timeLimit) : CanConnect(*url->target, probe_);
    return reachable || Fail(NETERR_INTERNET);
}

bool CNetworkAlive::Fail(int code)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    errorCode_ = code;
    return false;
}

int CNetworkAlive::ErrorCode() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return errorCode_;
}

const wchar_t* CNetworkAlive::GetErrorMessage() const
{
    switch (ErrorCode()) {
    case NETERR_INTERNET:
        return L"인터넷 연결이 끊어졌습니다.";
    case NETERR_LAN:
        return L"Network card 또는 Lan선의 연결이 끊어졌습니다.";
    default:
        return L"정상입니다.";
    }
}

void CNetworkAlive::SetURL(const std::string& url)
{
    auto parsed = std::make_shared<CheckUrl>();
    parsed->target = ParseCheckUrl(url);
    if (parsed->target)
        parsed->numeric = std::shared_ptr<const addrinfo>(NumericAddresses(*parsed->target).release(), ::freeaddrinfo);
    const std::lock_guard<std::mutex> lock(mutex_);
    checkUrl_ = std::move(parsed);
}

} // namespace lodgeview
