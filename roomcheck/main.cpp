// roomcheck: the technician's self-check of a room PC. One line per check, OK or what is wrong
// and what to do about it; exit code 0 only when every check passes, 1 otherwise, 2 for a wrong
// command line. Reads the installation beside the program and writes nothing.
#include "platform/AppPaths.h"
#include "player/controls/browser/WebEngineSetup.h"
#include "roomcheck/Probes.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <future>
#include <optional>

namespace {

using namespace lodgeview;
using namespace lodgeview::roomcheck;
using namespace std::chrono_literals;

// A server on the building's LAN answers in milliseconds; a dead one costs at most these per
// request, and the server checks run beside the others.
constexpr HttpLimits kServerLimits{2000ms, 2000ms, std::size_t(1) << 20};
constexpr auto kMediaLimit = 5000ms;
constexpr auto kBrowserLimit = 8000ms;

bool g_allPassed = true;

void Print(const char* name, const CheckResult& result)
{
    g_allPassed = g_allPassed && result.ok;
    std::printf("%-4s  %-19s %s\n", result.ok ? "OK" : "FAIL", name, result.detail.c_str());
    std::fflush(stdout);
}

CheckResult Failed(const std::exception& e) { return {false, std::string("the check itself failed: ") + e.what()}; }

// Runs a check, here or (a future) beside the others; what it throws is its failure.
template <typename Check>
CheckResult Run(Check&& check)
{
    try {
        return check();
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

// "HOST:PORT"
std::optional<ServerAddress> ParseServer(const std::string& text)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || !IsPort(text.substr(colon + 1)))
        return std::nullopt;
    return ServerAddress{text.substr(0, colon), text.substr(colon)};
}

int Usage(FILE* to, int code)
{
    std::fprintf(to, "usage: roomcheck [--server HOST:PORT]\n"
                     "Checks this room PC's installation, its VOD server and the media and page engines.\n"
                     "  --server HOST:PORT  check that server instead of NGTV.INI's [SERVER] IP and [HTTP] PORT\n");
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<ServerAddress> server;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0)
            return Usage(stdout, 0);
        if (std::strcmp(argv[i], "--server") == 0 && i + 1 < argc && (server = ParseServer(argv[++i])))
            continue;
        return Usage(stderr, 2);
    }

    // No window is ever shown: the page engine runs without a display, and its report of the
    // graphics set-up stays off the technician's screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.webenginecontext=false");
    PrepareWebEngine();
    QGuiApplication app(argc, argv);
    const std::string folder = ExecutableFolder();
    if (!server)
        server = ServerOfSettings(folder);

    auto serverChecks = std::async(std::launch::async, [address = *server] {
        CurlHttpClient http(kServerLimits);
        return CheckServer(address, http);
    });
    auto media = std::async(std::launch::async, [clip = folder + "roomcheck.ts"] { return CheckMediaDecoding(clip, kMediaLimit); });

    Print("NGTV.INI", Run([&] { return CheckSettings(folder); }));
    Print("updater", Run(CheckUpdater));
    Print("installation folder", Run([&] { return CheckFolderWritable(folder); }));
    Print("ad set", Run([&] { return CheckAdSet(folder); }));
    const CheckResult browser = Run([&] { return CheckBrowser(folder + "loading.html", kBrowserLimit); });
    std::vector<CheckResult> serverResults;
    try {
        serverResults = serverChecks.get();
    } catch (const std::exception& e) {
        serverResults.assign(3, Failed(e));
    }
    const char* const serverNames[] = {"server", "site name", "menu pages"};
    for (std::size_t i = 0; i < serverResults.size(); ++i)
        Print(serverNames[i], serverResults[i]);
    Print("media player", Run([&] { return media.get(); }));
    Print("browser", browser);
    Print("Korean font", Run(CheckKoreanFont));
    return g_allPassed ? 0 : 1;
}
