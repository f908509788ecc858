// The connectivity checker in process: the connected state over a fake interface list, the
// check URL's server, the order and codes of the checks, and the time bound of a check.
#include "linkwatch/NetworkAlive.h"

#include "LoopbackPort.h"
#include "PollUntil.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>

namespace lodgeview {
namespace {

using namespace std::chrono_literals;
using test::LoopbackPort;

// An interface list entry; address "" for an entry without an IP address.
InterfaceAddress Entry(unsigned flags, const char* address)
{
    InterfaceAddress entry;
    entry.flags = flags;
    auto& v4 = reinterpret_cast<sockaddr_in&>(entry.address);
    auto& v6 = reinterpret_cast<sockaddr_in6&>(entry.address);
    if (inet_pton(AF_INET, address, &v4.sin_addr) == 1)
        v4.sin_family = AF_INET;
    else if (inet_pton(AF_INET6, address, &v6.sin6_addr) == 1)
        v6.sin6_family = AF_INET6;
    return entry;
}

constexpr unsigned kUp = IFF_UP | IFF_RUNNING;
const InterfaceAddress kLoopback = Entry(kUp | IFF_LOOPBACK, "127.0.0.1");
const InterfaceAddress kEthernet = Entry(kUp, "192.168.10.21");

TEST(ConnectedInterface, UpWithCarrierAndAnAddressOutsideLoopback)
{
    const struct {
        std::vector<InterfaceAddress> list;
        bool connected;
    } cases[] = {
        {{}, false},
        {{kLoopback, Entry(kUp | IFF_LOOPBACK, "::1")}, false},
        {{kLoopback, kEthernet}, true},
        {{Entry(IFF_UP, "192.168.10.21")}, false},      // cable unplugged: no carrier
        {{Entry(IFF_RUNNING, "192.168.10.21")}, false}, // taken down
        {{Entry(kUp, "")}, false},                      // the link-layer entry of an interface
        {{Entry(kUp, "127.0.0.2"), Entry(kUp, "::1")}, false},
        {{Entry(kUp, "fe80::fc:ff:fe00:1")}, true},
        {{Entry(kUp, "2001:db8::5")}, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(HasConnectedInterface(cases[i].list), cases[i].connected) << "case " << i;
}

// The short IPv4 list, on which the connected state is decided first, is read as the full list
// has it: the same IPv4 addresses with their interfaces' flags, the loopback interface's among
// them; so both lists decide alike on this machine, whatever its interfaces.
TEST(ConnectedInterface, SystemListsAgree)
{
    const auto isIpv4 = [](const InterfaceAddress& entry) { return entry.address.ss_family == AF_INET; };
    const auto v4 = [](const InterfaceAddress& entry) {
        return reinterpret_cast<const sockaddr_in&>(entry.address).sin_addr.s_addr;
    };
    const auto shortList = Ipv4Interfaces();
    std::vector<InterfaceAddress> fullIpv4;
    const auto all = AllInterfaces();
    std::copy_if(all.begin(), all.end(), std::back_inserter(fullIpv4), isIpv4);
    ASSERT_EQ(shortList.size(), fullIpv4.size());
    for (const InterfaceAddress& entry : shortList) {
        EXPECT_TRUE(isIpv4(entry));
        EXPECT_TRUE(std::any_of(fullIpv4.begin(), fullIpv4.end(), [&](const InterfaceAddress& full) {
            return v4(full) == v4(entry) && (full.flags & 0xffff) == (entry.flags & 0xffff); // the kernel's 16 flag bits
        })) << "an address or flags the full list does not have";
    }
    EXPECT_TRUE(std::any_of(shortList.begin(), shortList.end(), [&](const InterfaceAddress& entry) {
        return (entry.flags & IFF_LOOPBACK) && v4(entry) == htonl(INADDR_LOOPBACK);
    }));
    EXPECT_EQ(HasConnectedInterface(shortList), HasConnectedInterface(fullIpv4));
    EXPECT_EQ(HasConnectedInterface(SystemInterfaces()), HasConnectedInterface(all));
}

TEST(CheckUrl, HostAndPortOfTheServer)
{
    const struct {
        const char* url;
        CheckTarget target;
    } cases[] = {
        {"http://127.0.0.1:8080/ZUVU_SCS/pcs.do?x=1", {"127.0.0.1", "8080"}},
        {"http://vod.local/", {"vod.local", "80"}},
        {"HTTPS://vod.local", {"vod.local", "443"}},
        {"https://vod-1.local:8443?x", {"vod-1.local", "8443"}},
        {"vod_server:81", {"vod_server", "81"}},
        {"10.0.0.1#top", {"10.0.0.1", "80"}},
        {"http://user:pw@10.0.0.1:90/a@b", {"10.0.0.1", "90"}},
        {"http://[::1]:8080/", {"::1", "8080"}},
        {"http://[fd00::2]/", {"fd00::2", "80"}},
        {"http://vod.local:/", {"vod.local", "80"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCheckUrl(c.url), c.target) << c.url;

    for (const char* url :
         {"", "http://", "http:///index.html", "http://:80/", "http://@/", "http://vod local/", "http://vod.local:0/",
          "vod.local:65536", "http://vod.local:8o/", "http://vod.local:-1/", "http://vod.local:000080/", "http://[::1/",
          "http://[::1]x/", "http://[vod.local]/", "http://a:1:2/", "http://서버.local/"})
        EXPECT_EQ(ParseCheckUrl(url), std::nullopt) << url;
}

// The watched list decides as a fresh read does, whatever the kernel changes: in a network
// namespace of its own (root only), a pair of virtual Ethernet links whose carrier comes and
// goes. Each answer is asked of the watched list before and after the change, so its kept list
// is in use when the change comes.
TEST(ConnectedInterface, WatchedListFollowsTheKernel)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's own process: the watch is made here, in the new namespace.
        if (::unshare(CLONE_NEWNET) != 0)
            ::_exit(77);
        const auto watched = [] { return HasConnectedInterface(WatchedSystemInterfaces()); };
        const auto fresh = [] { return HasConnectedInterface(SystemInterfaces()); };
        int step = 0;
        const auto expect = [&](bool connected) {
            ++step;
            if (!test::PollUntil([&] { return fresh() == connected; }, 5s) ||
                !test::PollUntil([&] { return watched() == connected; }, 100ms)) {
                std::fprintf(stderr, "step %d: fresh %d, watched %d, expected %d\n", step, fresh(), watched(), connected);
                ::_exit(1);
            }
        };
        expect(false);
        if (std::system("ip link add v0 type veth peer name v1 && ip addr add 10.9.9.9/24 dev v0") != 0)
            ::_exit(77);
        expect(false);
        if (std::system("ip link set v0 up && ip link set v1 up") != 0)
            ::_exit(1);
        expect(true);
        if (std::system("ip link set v1 down") != 0) // v0 loses its carrier
            ::_exit(1);
        expect(false);
        if (std::system("ip link set v1 up") != 0)
            ::_exit(1);
        expect(true);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no network namespace of its own or no virtual Ethernet here (needs root)";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A probe whose interface list says connected or not.
NetworkProbe InterfacesConnected(bool connected)
{
    NetworkProbe probe;
    probe.interfaces = [connected] { return connected ? std::vector{kLoopback, kEthernet} : std::vector{kLoopback}; };
    return probe;
}

std::wstring MessageOf(int code)
{
    return code == NETERR_LAN        ? L"Network card 또는 Lan선의 연결이 끊어졌습니다."
           : code == NETERR_INTERNET ? L"인터넷 연결이 끊어졌습니다."
                                     : L"정상입니다.";
}

TEST(NetworkAlive, FlagsChecksAndCodes)
{
    // The check URL stays empty, so a check of the server always fails.
    const struct {
        int flags;
        bool connected;
        bool alive;
        int code;
    } cases[] = {
        {0, false, true, NETERR_NONE},
        {0x100, false, true, NETERR_NONE}, // only the low 8 bits count
        {0xFF00, false, true, NETERR_NONE},
        {NETCHECK_LAN, true, true, NETERR_NONE},
        {0x101, true, true, NETERR_NONE},
        {NETCHECK_LAN, false, false, NETERR_LAN},
        {0x301, false, false, NETERR_LAN},
        {NETCHECK_LAN | NETCHECK_URL, false, false, NETERR_LAN}, // LAN first
        {NETCHECK_URL, false, false, NETERR_INTERNET},
        {NETCHECK_LAN | NETCHECK_URL, true, false, NETERR_INTERNET},
    };
    for (const auto& c : cases) {
        CNetworkAlive checker(InterfacesConnected(c.connected));
        EXPECT_EQ(checker.IsAlive(c.flags), c.alive) << c.flags;
        EXPECT_EQ(checker.ErrorCode(), c.code) << c.flags;
        EXPECT_EQ(checker.GetErrorMessage(), MessageOf(c.code)) << c.flags;
    }
}

TEST(NetworkAlive, PassingCheckLeavesTheCodeOfTheLastFailure)
{
    auto connected = std::make_shared<std::atomic<bool>>(false);
    NetworkProbe probe;
    probe.interfaces = [connected] { return InterfacesConnected(*connected).interfaces(); };
    CNetworkAlive checker(probe);
    LoopbackPort server;
    server.Open();
    checker.SetURL(server.Url());

    EXPECT_FALSE(checker.IsAlive(NETCHECK_LAN | NETCHECK_URL));
    EXPECT_EQ(checker.ErrorCode(), NETERR_LAN);
    *connected = true;
    EXPECT_TRUE(checker.IsAlive(NETCHECK_LAN | NETCHECK_URL));
    EXPECT_EQ(checker.ErrorCode(), NETERR_LAN);

    checker.SetURL("http://[::1");
    EXPECT_FALSE(checker.IsAlive(NETCHECK_URL));
    EXPECT_EQ(checker.ErrorCode(), NETERR_INTERNET);
    *connected = false;
    EXPECT_TRUE(checker.IsAlive(0));
    EXPECT_EQ(checker.ErrorCode(), NETERR_INTERNET);
}

// A resolver that answers one name with the loopback address and knows no other.
int LoopbackResolver(const char* host, const char* port, const addrinfo* hints, addrinfo** result)
{
    return std::strcmp(host, "vod.test") == 0 ? ::getaddrinfo("127.0.0.1", port, hints, result) : EAI_NONAME;
}

TEST(Reachability, ServerOfTheCheckUrl)
{
    LoopbackPort open, closed;
    open.Open();
    NetworkProbe probe;
    probe.resolve = LoopbackResolver;
    const std::string openPort = std::to_string(open.port());
    const struct {
        CheckTarget target;
        bool reachable;
    } cases[] = {
        {{"127.0.0.1", openPort}, true},
        {{"127.0.0.1", std::to_string(closed.port())}, false},
        {{"vod.test", openPort}, true},
        {{"other.test", openPort}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanConnect(c.target, probe), c.reachable) << c.target.host << ":" << c.target.port;
}

// Neither a server that never answers nor a name lookup that never returns holds a check
// beyond the time limit. The lookup, released after the check, still finishes and frees what it
// found (the sanitizer build sees a leak otherwise).
TEST(Reachability, CheckEndsAtTheTimeLimit)
{
    LoopbackPort stalled;
    stalled.Stall();
    const std::string port = std::to_string(stalled.port());

    auto release = std::make_shared<std::promise<void>>();
    auto finished = std::make_shared<std::promise<void>>();
    NetworkProbe probe;
    probe.timeLimit = 300ms;
    probe.resolve = [gate = release->get_future().share(), finished](const char*, const char* service, const addrinfo* hints,
                                                                     addrinfo** result) {
        gate.wait();
        const int status = ::getaddrinfo("127.0.0.1", service, hints, result);
        finished->set_value();
        return status;
    };
    for (const char* host : {"127.0.0.1", "vod.test"}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(CanConnect({host, port}, probe)) << host;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_GE(elapsed, 290ms) << host;
        EXPECT_LT(elapsed, 1s) << host;
    }
    release->set_value();
    EXPECT_EQ(finished->get_future().wait_for(5s), std::future_status::ready);
    std::this_thread::sleep_for(50ms); // the lookup's thread lets go of its state
}

} // namespace
} // namespace lodgeview
