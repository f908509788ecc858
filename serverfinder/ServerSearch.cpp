/*
 * Drives the search on the user-interface thread. FormShow quick-checks the stored address on a
 * worker. If that fails, the first timer starts listening and the second ends it in Decide, which
 * takes the only candidate or asks every candidate for its load, each on its own worker.
 * LoadFigureArrived picks the greatest figure once all have arrived. Conclude writes the choice
 * and closes the window, whose closing runs FormClose to start the updater. Worker results come
 * back through PostResult inside Step, so an exception in any stage stops everything and ends the
 * program. The jobs share abort_, so StopSearch can cut their requests short.
 */
#include "serverfinder/ServerSearch.h"

#include "platform/AsciiText.h"
#include "platform/HandlerGuard.h"
#include "platform/ProgramStart.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "player/config/IniFile.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace lodgeview::serverfinder {

bool IsStartCommand(const std::vector<std::string>& args)
{
    // Exactly one argument is accepted: "tavira start" passes, but "Tavira" "Start" as two
    // arguments does not.
    return args.size() == 1 && EqualsIgnoringAsciiCase(args[0], "Tavira Start");
}

std::optional<int> AnnouncePortNumber(const std::string& text)
{
    const auto port = ReadInteger<std::uint16_t>(text);
    // 0 is refused even though it fits the type, so "0" gives nothing, as does "70000".
    return port && *port > 0 ? std::optional<int>(*port) : std::nullopt;
}

bool StoredServerAnswers(const TDM& dm, const std::atomic<bool>* abort)
{
    CurlHttpClient http(kFinderLimits, abort);
    const ServiceClient server({dm.ServerIP, dm.PortSuffix}, http);
    // Only whether the request completed is used; the reply's content is ignored.
    return HttpFetch(server.FinderUrl("IF-ONS-43", PlayRecord({{"TP_VIEW", "20"}})), kFinderLimits, abort).completed;
}

std::optional<long> LoadFigure(const ServiceReply& reply)
{
    if (!reply.HasResult() || !reply.Succeeded())
        return std::nullopt;
    const auto figure = ReadInteger<std::int32_t>(reply.Result("CONNECT_CNT"));
    // A figure above kMaxLoadFigure, such as 20000, disqualifies the candidate rather than being
    // capped.
    return figure && *figure <= kMaxLoadFigure ? std::optional<long>(*figure) : std::nullopt;
}

std::optional<long> AskLoadFigure(const std::string& candidate, const std::string& portSuffix, const std::atomic<bool>* abort)
{
    std::optional<long> figure;
    // Any exception from building the client or making the request is caught, so one failing
    // candidate counts as not qualifying instead of leaving its worker thread.
    try {
        CurlHttpClient http(kFinderLimits, abort);
        figure = LoadFigure(ServiceClient({candidate, portSuffix}, http).FinderRequest("IF-ONS-37", ""));
    } catch (const std::exception& e) {
        Trace("IF-ONS-37 to " + candidate + ": " + e.what());
    }
    Trace("server " + candidate + (figure ? " has CONNECT_CNT " + std::to_string(*figure) : " does not qualify"));
    return figure;
}

std::optional<std::size_t> ChooseByLoad(const std::vector<std::optional<long>>& figures)
{
    std::optional<std::size_t> chosen;
    // greatest starts at 0 and the comparison is strict. A figure of 0 is never chosen, and among
    // equals the earlier index stays. For example, {5, none, 9, 9} gives index 2.
    long greatest = 0;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        if (figures[i] && *figures[i] > greatest) {
            greatest = *figures[i];
            chosen = i;
        }
    }
    return chosen;
}

ServerSearch::ServerSearch(TDM& dm, Clock& clock, ServerCheckView& view, std::string updaterProgram)
    : dm_(dm), view_(view), updaterProgram_(std::move(updaterProgram)),
      IdUDPServer_([this](const std::string& sender) { IdUDPServerUDPRead(sender); }),
      tmServerCheck_(clock.NewTimer(kFirstTick, [this] { Step("tmServerCheckTimer", [this] { StartListening(); }); })),
      tmSearchEnd_(clock.NewTimer(kListenTime, [this] { Step("tmServerCheckTimer", [this] { Decide(); }); }))
{}

ServerSearch::~ServerSearch() { StopSearch(); }

void ServerSearch::Step(const char* name, const std::function<void()>& step)
{
    Guarded(name, step, [this](const std::string&) {
        StopSearch();
        view_.ShowMessage(kCannotConnect, ServerCheckView::Icon::Error);
        view_.EndProgram();
    });
}

void ServerSearch::StopSearch()
{
    stage_ = Stage::Over;
    abort_->store(true); // first, so that the requests end side by side
    tmServerCheck_->Stop();
    tmSearchEnd_->Stop();
    IdUDPServer_.Stop();
    // Resetting and clearing the workers joins their threads; abort was set first, so each join
    // waits about a second at most.
    checker_.reset();
    askers_.clear();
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
    // Until it has answered, the stored server is no address found: a window closed meanwhile
    // hands nothing to the updater.
    const std::string stored = std::exchange(dm_.ServerIP, std::string());
    // With no stored address there is nothing to check, and the search starts without a worker.
    if (stored.empty()) {
        QuickCheckDone(false, stored);
        return;
    }
    stage_ = Stage::Checking;
    checker_ = std::make_unique<Worker>();
    Worker* worker = checker_.get(); // outlives its job: its destructor joins it
    // The worker gets its own copy of the settings, so it never reads dm_ while the user-interface
    // thread changes it.
    TDM checked = dm_;
    checked.ServerIP = stored;
    // abort is captured as the shared_ptr, which keeps the flag alive for as long as the job runs.
    worker->Post([this, worker, checked, abort = abort_](const std::atomic<bool>&) {
        bool answered = false;
        // A quick check that fails in any way leads to the search.
        Guarded("IF-ONS-43", [&] { answered = StoredServerAnswers(checked, abort.get()); });
        worker->PostResult(
            [this, answered, stored = checked.ServerIP] { Step("FormShow", [&] { QuickCheckDone(answered, stored); }); });
    });
}

void ServerSearch::QuickCheckDone(bool answered, const std::string& stored)
{
    Trace(answered ? "stored server " + stored + " answers" : "searching for a server");
    if (answered) {
        stage_ = Stage::Over;
        dm_.ServerIP = stored;
        view_.CloseWindow();
        return;
    }
    stage_ = Stage::Waiting;
    // After kFirstTick the timer calls StartListening.
    tmServerCheck_->Start();
}

void ServerSearch::StartListening()
{
    tmServerCheck_->Stop();
    stage_ = Stage::Listening;
    // Without a valid port nothing listens, but the end timer still runs, so Decide sees no
    // candidates after kListenTime.
    if (announcePort_)
        IdUDPServer_.Start(*announcePort_);
    tmSearchEnd_->Start();
}

void ServerSearch::IdUDPServerUDPRead(const std::string& sender)
{
    auto& candidates = dm_.ServerCandidates;
    // Candidates keep their order of first arrival, which ChooseByLoad uses to break ties.
    if (std::find(candidates.begin(), candidates.end(), sender) == candidates.end())
        candidates.push_back(sender);
}

void ServerSearch::Decide()
{
    tmSearchEnd_->Stop();
    IdUDPServer_.Stop();
    const std::vector<std::string>& candidates = dm_.ServerCandidates;
    // With no candidate, Conclude("") closes the window and FormClose then shows the not-found
    // message. A single candidate is taken without asking its load.
    if (candidates.size() < 2) {
        Conclude(candidates.empty() ? "" : candidates.front());
        return;
    }
    // Every candidate is asked at once, each on a thread of its own: a sender that accepts the
    // connection and never answers costs the search one request's limit, however many there are.
    stage_ = Stage::Asking;
    // The figures are sized in advance, so each answer lands at its own index whatever order the
    // answers arrive in.
    figures_.assign(candidates.size(), std::nullopt);
    figuresPending_ = candidates.size();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // askers_ owns each worker until StopSearch clears it, which keeps the raw pointer in the
        // job valid.
        Worker* worker = askers_.emplace_back(std::make_unique<Worker>()).get();
        worker->Post(
            [this, worker, i, candidate = candidates[i], portSuffix = dm_.PortSuffix, abort = abort_](const std::atomic<bool>&) {
                const std::optional<long> figure = AskLoadFigure(candidate, portSuffix, abort.get());
                worker->PostResult([this, i, figure] { Step("IF-ONS-37", [&] { LoadFigureArrived(i, figure); }); });
            });
    }
}

void ServerSearch::LoadFigureArrived(std::size_t candidate, std::optional<long> figure)
{
    figures_.at(candidate) = figure;
    // Nothing is decided until the last answer has arrived.
    if (--figuresPending_ > 0)
        return;
    const std::optional<std::size_t> chosen = ChooseByLoad(figures_);
    // When every answer failed or was 0, the warning is shown and the program ends without the
    // closing step, so the updater is not started.
    if (!chosen) {
        StopSearch();
        view_.ShowMessage(kCannotConnect, ServerCheckView::Icon::Warning);
        view_.EndProgram();
        return;
    }
    Conclude(dm_.ServerCandidates.at(*chosen));
}

void ServerSearch::Conclude(const std::string& address)
{
    stage_ = Stage::Over;
    dm_.ServerIP = address;
    // An empty address is not written, so NGTV.INI keeps its earlier [SERVER] IP.
    if (!address.empty())
        WriteIniText(dm_.IniFile(), "SERVER", "IP", address);
    view_.CloseWindow();
}

void ServerSearch::FormClose()
{
    // closed_ keeps a second close from starting the updater again.
    if (closed_)
        return;
    closed_ = true;
    Guarded("FormClose", [this] {
        StopSearch();
        // ServerIP is empty when the search found nothing, or when the window closed before the
        // quick check answered, because FormShow emptied it.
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
