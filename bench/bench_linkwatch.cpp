// LinkWatch's full check (connected state, then a connection to the check URL's server) beside
// a bare TCP connect to the same live loopback port, in one run; the two halves of the check
// alone show where its time goes. The paired benchmark alternates the two calls and times each
// on its own, so that the load of a shared machine falls on both alike; its counters are the
// medians of the single calls in microseconds and their ratio.
#include "linkwatch/LinkWatch.h"

#include "LoopbackPort.h"
#include "PairedCalls.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

lodgeview::test::LoopbackPort& Server()
{
    static lodgeview::test::LoopbackPort server;
    static const bool opened = (server.Open(), true);
    (void)opened;
    return server;
}

bool BareConnectOnce()
{
    static const sockaddr_in address = Server().Address();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// A checker whose URL names the live server, for the lifetime of a benchmark.
struct CheckerOfServer {
    CheckerOfServer()
    {
        const std::string url = Server().Url();
        __InitLinkWatch();
        __SetCheckURL(LinkWatchAllocString(std::wstring(url.begin(), url.end()).c_str()));
    }
    ~CheckerOfServer() { __ExitLinkWatch(); }
};

void BareConnect(benchmark::State& state)
{
    for (auto _ : state) {
        if (!BareConnectOnce())
            state.SkipWithError("the loopback server refused");
    }
}
BENCHMARK(BareConnect);

void GetNetworkAlive(benchmark::State& state)
{
    const CheckerOfServer checker;
    const int flags = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (!__GetNetworkAlive(flags))
            state.SkipWithError("the check failed");
    }
}
BENCHMARK(GetNetworkAlive)->Arg(NETCHECK_LAN | NETCHECK_URL)->Arg(NETCHECK_LAN)->Arg(NETCHECK_URL);

void PairedCheckAndBareConnect(benchmark::State& state)
{
    const CheckerOfServer checker;
    lodgeview::bench::TimePaired(
        state, "check_us", [] { __GetNetworkAlive(NETCHECK_LAN | NETCHECK_URL); }, "bare_us", BareConnectOnce);
}
BENCHMARK(PairedCheckAndBareConnect)->Iterations(20000);

} // namespace
