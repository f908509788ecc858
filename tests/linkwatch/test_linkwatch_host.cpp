// LinkWatch.so as an outside host uses it: loaded with dlopen, the eight exports found by name
// and called with C types, against servers on loopback. The sanitizer build checks that the
// strings crossing the boundary are freed exactly once.
#include "linkwatch/LinkWatch.h"

#include "LoopbackPort.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using lodgeview::test::LoopbackPort;

template <class Function>
Function* Export(void* library, const char* name)
{
    if (!library)
        throw std::runtime_error(dlerror());
    void* symbol = dlsym(library, name);
    if (!symbol)
        throw std::runtime_error(std::string("LinkWatch.so lacks ") + name);
    return reinterpret_cast<Function*>(symbol);
}

struct LinkWatchLibrary {
    void* handle = dlopen(LODGEVIEW_LINKWATCH, RTLD_NOW | RTLD_LOCAL);
    decltype(&__InitLinkWatch) init = Export<void()>(handle, "__InitLinkWatch");
    decltype(&__ExitLinkWatch) exit = Export<void()>(handle, "__ExitLinkWatch");
    decltype(&__SetCheckURL) setCheckUrl = Export<void(wchar_t*)>(handle, "__SetCheckURL");
    decltype(&__GetNetworkAlive) alive = Export<unsigned char(int)>(handle, "__GetNetworkAlive");
    decltype(&__GetNetworkError) error = Export<int()>(handle, "__GetNetworkError");
    decltype(&__GetNetworkErrorMsg) errorMsg = Export<wchar_t*()>(handle, "__GetNetworkErrorMsg");
    decltype(&LinkWatchAllocString) allocString = Export<wchar_t*(const wchar_t*)>(handle, "LinkWatchAllocString");
    decltype(&LinkWatchFreeString) freeString = Export<void(wchar_t*)>(handle, "LinkWatchFreeString");

    // Hands a copy made by the library over, as a host does.
    void SetUrl(const std::wstring& url) { setCheckUrl(allocString(url.c_str())); }
    void SetUrl(const std::string& url) { SetUrl(std::wstring(url.begin(), url.end())); }
    // The current message, released again; nullopt for a null pointer.
    std::optional<std::wstring> Message()
    {
        wchar_t* text = errorMsg();
        if (!text)
            return std::nullopt;
        std::wstring copy = text;
        freeString(text);
        return copy;
    }
};

const std::wstring kInternetText = L"인터넷 연결이 끊어졌습니다.";
const std::wstring kLanText = L"Network card 또는 Lan선의 연결이 끊어졌습니다.";
const std::wstring kNormalText = L"정상입니다.";

class LinkWatchHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() { lib = new LinkWatchLibrary; }
    static void TearDownTestSuite()
    {
        lib->exit();
        dlclose(lib->handle);
        delete lib;
    }
    // Every test starts without a checker, as after loading.
    void SetUp() override { lib->exit(); }
    static LinkWatchLibrary* lib;
};
LinkWatchLibrary* LinkWatchHost::lib = nullptr;

TEST_F(LinkWatchHost, DefaultsWithoutCheckerAndAUrlGivenBeforeInitIsForgotten)
{
    LoopbackPort server;
    server.Open();
    EXPECT_EQ(lib->alive(NETCHECK_LAN | NETCHECK_URL), 0);
    EXPECT_EQ(lib->alive(0), 0);
    EXPECT_EQ(lib->error(), 0);
    EXPECT_EQ(lib->Message(), std::nullopt);
    lib->SetUrl(server.Url());

    lib->init();
    EXPECT_EQ(lib->Message(), kNormalText);
    EXPECT_EQ(lib->alive(0), 1);
    EXPECT_EQ(lib->alive(256), 1);
    EXPECT_EQ(lib->error(), 0);
    EXPECT_EQ(lib->alive(NETCHECK_URL), 0);
    EXPECT_EQ(lib->error(), NETERR_INTERNET);
}

TEST_F(LinkWatchHost, ClosedPortFailsAndARecoveryKeepsTheCode)
{
    LoopbackPort server;
    lib->init();
    lib->SetUrl(server.Url());
    EXPECT_EQ(lib->alive(NETCHECK_URL), 0);
    EXPECT_EQ(lib->error(), NETERR_INTERNET);
    EXPECT_EQ(lib->Message(), kInternetText);

    server.Open();
    EXPECT_EQ(lib->alive(NETCHECK_URL), 1);
    EXPECT_EQ(lib->error(), NETERR_INTERNET);
    EXPECT_EQ(lib->Message(), kInternetText);

    // A name goes through the system's resolver ("localhost" from the hosts file).
    lib->SetUrl("http://localhost:" + std::to_string(server.port()) + "/");
    EXPECT_EQ(lib->alive(NETCHECK_URL), 1);
}

TEST_F(LinkWatchHost, InitExitInit)
{
    LoopbackPort server;
    server.Open();
    lib->init();
    lib->SetUrl(L"http://[::1");
    EXPECT_EQ(lib->alive(NETCHECK_URL), 0);
    lib->SetUrl(server.Url());
    lib->init(); // changes nothing
    EXPECT_EQ(lib->error(), NETERR_INTERNET);
    EXPECT_EQ(lib->alive(NETCHECK_URL), 1);

    lib->exit();
    EXPECT_EQ(lib->error(), 0);
    EXPECT_EQ(lib->Message(), std::nullopt);
    EXPECT_EQ(lib->alive(0), 0);

    lib->init(); // a fresh checker: no code, no URL
    EXPECT_EQ(lib->error(), 0);
    EXPECT_EQ(lib->Message(), kNormalText);
    EXPECT_EQ(lib->alive(NETCHECK_URL), 0);
}

// The machine's real interfaces decide; either answer must come with its code and text.
TEST_F(LinkWatchHost, LanCheckReportsTheMachinesState)
{
    lib->init();
    const bool connected = lib->alive(NETCHECK_LAN) == 1;
    RecordProperty("connected", connected ? "yes" : "no");
    EXPECT_EQ(lib->error(), connected ? NETERR_NONE : NETERR_LAN);
    EXPECT_EQ(lib->Message(), connected ? kNormalText : kLanText);
}

TEST_F(LinkWatchHost, UnusableCheckUrlsFailWithTheInternetCode)
{
    EXPECT_EQ(lib->allocString(nullptr), nullptr);
    lib->freeString(nullptr);
    const std::vector<std::wstring> urls = {
        L"",
        L"http://",
        L"not a url",
        L"http://127.0.0.1:99999/",
        L"http://[::1/",
        std::wstring(L"http://127.0.0.") + wchar_t(0xD800), // not a Unicode character
    };
    for (const auto& url : urls) {
        lib->exit();
        lib->init();
        lib->SetUrl(url);
        EXPECT_EQ(lib->alive(NETCHECK_URL), 0);
        EXPECT_EQ(lib->error(), NETERR_INTERNET);
    }
    lib->setCheckUrl(nullptr);
    EXPECT_EQ(lib->alive(NETCHECK_URL), 0);
}

TEST_F(LinkWatchHost, ServerThatNeverAnswersGivesUpAtTheTimeLimit)
{
    LoopbackPort server;
    server.Stall();
    lib->init();
    lib->SetUrl(server.Url());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(lib->alive(NETCHECK_URL), 0);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(lib->error(), NETERR_INTERNET);
    EXPECT_GE(elapsed, std::chrono::milliseconds(LINKWATCH_TIME_LIMIT_MS - 10));
    EXPECT_LT(elapsed, std::chrono::milliseconds(LINKWATCH_TIME_LIMIT_MS + 1000));
}

// Host threads checking and reading while another creates and ends the checker and changes its
// URL: no crash, no leak, and no answer outside the contract.
TEST_F(LinkWatchHost, ExportsFromManyThreadsAtOnce)
{
    LoopbackPort server;
    server.Open();
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> hosts;
    for (int i = 0; i < 3; ++i) {
        hosts.emplace_back([&] {
            while (!stop) {
                const int alive = lib->alive(NETCHECK_URL);
                const int code = lib->error();
                const auto text = lib->Message();
                if (alive > 1 || (code != 0 && code != NETERR_INTERNET) ||
                    (text && *text != kNormalText && *text != kInternetText))
                    ++bad;
            }
        });
    }
    const auto end = std::chrono::steady_clock::now() + 300ms;
    for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
        lib->init();
        lib->SetUrl(round % 2 ? server.Url() : std::string("http://[::1"));
        if (round % 3 == 0)
            lib->exit();
    }
    stop = true;
    for (auto& host : hosts)
        host.join();
    EXPECT_EQ(bad, 0);
}

} // namespace
