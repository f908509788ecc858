// roomcheck: the technician's self-check of a room PC. One line per check, OK or what is wrong
// and what to do about it, or one JSON object per check (--json); the Prometheus file for
// node_exporter's textfile collector on request (--prometheus FILE). Exit code 0 only when every
// check passes, 1 otherwise, 2 for a wrong command line (a Prometheus file that cannot be
// written included), 3 when the Prometheus file could not be written after the checks. Reads the
// installation beside the program and writes nothing else.
#include "platform/AppPaths.h"
#include "player/controls/browser/WebEngineSetup.h"
#include "roomcheck/Probes.h"
#include "roomcheck/Report.h"

#include <QGuiApplication>

#include <chrono>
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

struct Options {
    std::optional<ServerAddress> server;
    bool json = false;
    std::optional<std::string> prometheusFile;
    std::string room = kRoomNumber;
};

std::vector<NamedCheck> g_checks;

void Print(const char* name, const CheckResult& result, const Options& options)
{
    g_checks.push_back({name, result});
    if (options.json)
        std::printf("%s\n", JsonLine(g_checks.back()).c_str());
    else
        std::printf("%-4s  %-19s %s\n", result.ok ? "OK" : "FAIL", name, TerminalText(result.detail).c_str());
    std::fflush(stdout);
}

CheckResult Failed(const std::exception& e) { return {false, std::string("the check itself failed: ") + e.what()}; }

std::int64_t MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Runs a check, here or beside the others, and times it; what it throws is its failure.
template <typename Check>
CheckResult Run(Check&& check)
{
    const auto start = std::chrono::steady_clock::now();
    CheckResult result;
    try {
        result = check();
    } catch (const std::exception& e) {
        result = Failed(e);
    }
    result.milliseconds = MillisecondsSince(start);
    return result;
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
    std::fprintf(to,
                 "usage: roomcheck [--server HOST:PORT] [--json] [--prometheus FILE [--room ROOM]]\n"
                 "Checks this room PC's installation, its VOD server and the media and page engines.\n"
                 "  --server HOST:PORT  check that server instead of NGTV.INI's [SERVER] IP and [HTTP] PORT\n"
                 "  --json              one JSON object per check and line instead of the text lines\n"
                 "  --prometheus FILE   also write the results for node_exporter's textfile collector to FILE\n"
                 "                      (replaced atomically; name it *.prom)\n"
                 "  --room ROOM         the room label of those results (default %s, the room number the\n"
                 "                      player sends)\n",
                 kRoomNumber);
    return code;
}

int Wrong(const std::string& problem)
{
    std::fprintf(stderr, "roomcheck: %s\n", problem.c_str());
    return Usage(stderr, 2);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help")
            return Usage(stdout, 0);
        if (arg == "--json") {
            options.json = true;
        } else if (arg == "--server" || arg == "--prometheus" || arg == "--room") {
            if (!hasValue)
                return Wrong(arg + " needs a value");
            const std::string value = argv[++i];
            if (arg == "--server" && !(options.server = ParseServer(value)))
                return Wrong("--server needs HOST:PORT, not \"" + value + "\"");
            if (arg == "--prometheus")
                options.prometheusFile = value;
            if (arg == "--room")
                options.room = value;
        } else {
            return Wrong("unknown argument \"" + arg + "\"");
        }
    }
    if (options.prometheusFile) {
        const std::string problem = PrometheusFileProblem(*options.prometheusFile);
        if (!problem.empty())
            return Wrong("cannot write the Prometheus file: " + problem);
    }

    // No window is ever shown: the page engine runs without a display, and its report of the
    // graphics set-up stays off the technician's screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.webenginecontext=false");
    PrepareWebEngine();
    QGuiApplication app(argc, argv);
    const std::string folder = ExecutableFolder();
    const ServerAddress server = options.server.value_or(ServerOfSettings(folder));

    auto serverChecks = std::async(std::launch::async, [server] {
        CurlHttpClient http(kServerLimits);
        return CheckServer(server, http);
    });
    auto media = std::async(std::launch::async, [clip = folder + "roomcheck.ts"] {
        return Run([&] { return CheckMediaDecoding(clip, kMediaLimit); });
    });

    Print("NGTV.INI", Run([&] { return CheckSettings(folder); }), options);
    Print("updater", Run(CheckUpdater), options);
    Print("installation folder", Run([&] { return CheckFolderWritable(folder); }), options);
    Print("ad set", Run([&] { return CheckAdSet(folder); }), options);
    const CheckResult browser = Run([&] { return CheckBrowser(folder + "loading.html", kBrowserLimit); });
    std::vector<CheckResult> serverResults;
    try {
        serverResults = serverChecks.get();
    } catch (const std::exception& e) {
        serverResults.assign(3, Failed(e));
    }
    const char* const serverNames[] = {"server", "site name", "menu pages"};
    for (std::size_t i = 0; i < serverResults.size(); ++i)
        Print(serverNames[i], serverResults[i], options);
    CheckResult mediaResult;
    try {
        mediaResult = media.get();
    } catch (const std::exception& e) {
        mediaResult = Failed(e);
    }
    Print("media player", mediaResult, options);
    Print("browser", browser, options);
    Print("Korean font", Run(CheckKoreanFont), options);

    bool allPassed = true;
    for (const NamedCheck& check : g_checks)
        allPassed = allPassed && check.result.ok;
    if (options.prometheusFile) {
        try {
            WritePrometheusFile(*options.prometheusFile, PrometheusText(g_checks, options.room));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "roomcheck: cannot write the Prometheus file: %s\n", e.what());
            return 3;
        }
    }
    return allPassed ? 0 : 1;
}
