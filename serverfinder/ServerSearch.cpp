#include "serverfinder/ServerSearch.h"

#include "platform/AsciiText.h"
#include "platform/HandlerGuard.h"
#include "platform/ProgramStart.h"
#include "platform/Trace.h"
#include "player/config/IniFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace lodgeview::serverfinder {
namespace {

// The whole text as a decimal number of type T, with an optional sign for signed types.
template <typename T>
std::optional<T> WholeNumber(const std::string& text)
{
    T value{};
    const bool plus = text.size() > 1 && text[0] == '+' && text[1] >= '0' && text[1] <= '9';
    const char* begin = text.data() + (plus ? 1 : 0);
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

bool IsStartCommand(const std::vector<std::string>& args)
{
    return args.size() == 1 && EqualsIgnoringAsciiCase(args[0], "Tavira Start");
}

std::optional<int> AnnouncePortNumber(const std::string& text)
{
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    const auto port = digits ? WholeNumber<std::uint16_t>(text) : std::nullopt;
    return port && *port > 0 ? std::optional<int>(*port) : std::nullopt;
}

bool StoredServerAnswers(const TDM& dm, HttpClient& http)
{
    const ServiceClient server({dm.ServerIP, dm.PortSuffix}, http);
    return !http.Get(server.FinderUrl("IF-ONS-43", PlayRecord({{"TP_VIEW", "20"}}))).empty();
}

std::optional<long> LoadFigure(const ServiceReply& reply)
{
    if (!reply.HasResult() || !reply.Succeeded())
        return std::nullopt;
    const auto figure = WholeNumber<std::int32_t>(reply.Result("CONNECT_CNT"));
    return figure ? std::optional<long>(*figure) : std::nullopt;
}

std::optional<std::string> ChooseServer(const std::vector<std::string>& candidates, const std::string& portSuffix,
                                        HttpClient& http)
{
    std::optional<std::string> chosen;
    long greatest = 0;
    for (const std::string& candidate : candidates) {
        std::optional<long> figure;
        try {
            figure = LoadFigure(ServiceClient({candidate, portSuffix}, http).FinderRequest("IF-ONS-37", ""));
        } catch (const ServiceError& e) {
            Trace("IF-ONS-37 to " + candidate + ": " + e.what());
        }
        Trace("server " + candidate + (figure ? " has CONNECT_CNT " + std::to_string(*figure) : " does not qualify"));
        if (figure && *figure > greatest) {
            greatest = *figure;
            chosen = candidate;
        }
    }
    return chosen;
}

ServerSearch::ServerSearch(TDM& dm, Clock& clock, HttpClient& http, ServerCheckView& view, std::string updaterProgram)
    : dm_(dm),
      http_(http),
      view_(view),
      updaterProgram_(std::move(updaterProgram)),
      IdUDPServer_([this](const std::string& sender) { IdUDPServerUDPRead(sender); }),
      tmServerCheck_(clock.NewTimer(kFirstTick, [this] { TimerStep(&ServerSearch::StartListening); })),
      tmSearchEnd_(clock.NewTimer(kListenTime, [this] { TimerStep(&ServerSearch::Decide); }))
{
}

void ServerSearch::TimerStep(void (ServerSearch::*step)())
{
    Guarded("tmServerCheckTimer", [this, step] { (this->*step)(); }, [this](const std::string&) {
        StopSearch();
        view_.ShowMessage(kCannotConnect, ServerCheckView::Icon::Error);
        view_.EndProgram();
    });
}

void ServerSearch::StopSearch()
{
    tmServerCheck_->Stop();
    tmSearchEnd_->Stop();
    IdUDPServer_.Stop();
}

void ServerSearch::FormCreate()
{
    announcePort_ = AnnouncePortNumber(dm_.AnnouncePort);
    if (!announcePort_)
        view_.ShowMessage("NGTV.INI [SERVER] PORT \"" + dm_.AnnouncePort + "\" 는 올바른 포트 번호가 아닙니다.",
                          ServerCheckView::Icon::Error);
}

void ServerSearch::FormShow()
{
    bool answered = false;
    // A quick check that fails in any way leads to the search, never to a window left waiting.
    Guarded("FormShow", [&] { answered = !dm_.ServerIP.empty() && StoredServerAnswers(dm_, http_); });
    Trace(answered ? "stored server " + dm_.ServerIP + " answers" : "searching for a server");
    if (answered) {
        view_.CloseWindow();
        return;
    }
    // A server that failed the check is never handed to the updater, not even when the window
    // is closed before the search begins.
    dm_.ServerIP.clear();
    tmServerCheck_->Start();
}

void ServerSearch::StartListening()
{
    tmServerCheck_->Stop();
    if (announcePort_)
        IdUDPServer_.Start(*announcePort_);
    tmSearchEnd_->Start();
}

void ServerSearch::IdUDPServerUDPRead(const std::string& sender)
{
    auto& candidates = dm_.ServerCandidates;
    if (std::find(candidates.begin(), candidates.end(), sender) == candidates.end())
        candidates.push_back(sender);
}

void ServerSearch::Decide()
{
    StopSearch();
    const auto& candidates = dm_.ServerCandidates;
    if (candidates.size() < 2) {
        dm_.ServerIP = candidates.empty() ? "" : candidates.front();
    } else if (const auto chosen = ChooseServer(candidates, dm_.PortSuffix, http_)) {
        dm_.ServerIP = *chosen;
    } else {
        view_.ShowMessage(kCannotConnect, ServerCheckView::Icon::Warning);
        view_.EndProgram();
        return;
    }
    if (!dm_.ServerIP.empty())
        WriteIniText(dm_.IniFile(), "SERVER", "IP", dm_.ServerIP);
    view_.CloseWindow();
}

void ServerSearch::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    Guarded("FormClose", [this] {
        StopSearch();
        if (dm_.ServerIP.empty()) {
            view_.ShowMessage(kNotFound, ServerCheckView::Icon::Warning);
            return;
        }
        const std::string parameters = UpdaterParameters(dm_);
        // As with the shell's "open", a failed start is not reported to the guest.
        const bool started = StartDetached(updaterProgram_, SplitCommandLine(parameters)) == 0;
        Trace((started ? "started " : "could not start ") + updaterProgram_ + " " + parameters);
    });
}

} // namespace lodgeview::serverfinder
