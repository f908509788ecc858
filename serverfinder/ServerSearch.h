#pragma once
// The server finder's logic: the start command, the quick check of the stored server, the
// search by announcements with the choice between servers, and the start of the updater with
// the address found. The window (ServerCheckForm.h) only shows it, so tests drive it headless.
#include "platform/Clock.h"
#include "platform/Worker.h"
#include "player/service/HttpGet.h"
#include "player/service/ServiceExchange.h"
#include "serverfinder/AnnouncementListener.h"
#include "serverfinder/DataModule.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lodgeview::serverfinder {

inline constexpr char kCannotConnect[] = "서버와 연결할 수 없읍니다. 확인 후 다시 이용해 주세요.";
inline constexpr char kNotFound[] = "서버를 찾을 수 없습니다. 확인 후 다시 이용해 주시기 바랍니다.";

inline constexpr std::chrono::milliseconds kFirstTick{100};
inline constexpr std::chrono::milliseconds kListenTime{4000};

// Exactly one argument, "Tavira Start" in any letter case.
bool IsStartCommand(const std::vector<std::string>& args);

// [SERVER] PORT as a UDP port: decimal digits, 1 to 65535; nothing for any other text.
std::optional<int> AnnouncePortNumber(const std::string& text);

// Limits of the finder's requests: a server that does not take the connection within 2 s is not
// used. The total bound and the small body keep a server that accepts and then stalls, or
// answers with a flood, from holding up the search.
inline const HttpLimits kFinderLimits{std::chrono::milliseconds(2000), std::chrono::milliseconds(5000), 64 * 1024};

// Largest load figure taken as one. A building's VOD server serves a few hundred rooms at most,
// each with a few connections; ten thousand leaves a wide margin, and a larger figure is no load
// a building produces but a bid to win the choice.
inline constexpr long kMaxLoadFigure = 10000;

// IF-ONS-43 to dm.ServerIP: true when the request completes without error (a 2xx reply, with or
// without a body); what the server answers is not looked at. Runs off the user-interface thread;
// setting *abort ends it within about a second.
bool StoredServerAnswers(const TDM& dm, const std::atomic<bool>* abort = nullptr);

// The load figure of an IF-ONS-37 reply: CONNECT_CNT when RESULT is there, its MESSAGE is
// exactly "SUCCESS" and CONNECT_CNT is a plain decimal (digits only) from 0 to kMaxLoadFigure;
// nothing otherwise.
std::optional<long> LoadFigure(const ServiceReply& reply);

// Asks one candidate for its load figure (IF-ONS-37) within the finder's limits; nothing when it
// cannot be reached or its reply does not qualify. Safe on any thread.
std::optional<long> AskLoadFigure(const std::string& candidate, const std::string& portSuffix,
                                  const std::atomic<bool>* abort = nullptr);

// The choice between candidates by their figures (in the candidates' order of arrival): the
// greatest figure above 0, the earlier candidate among equals; nothing when none qualifies.
std::optional<std::size_t> ChooseByLoad(const std::vector<std::optional<long>>& figures);

// The updater's parameter text: the address, a blank and the HTTP port part (so "address "
// when the port part is empty).
inline std::string UpdaterParameters(const TDM& dm) { return dm.ServerIP + " " + dm.PortSuffix; }

// What the search shows and how it ends; the window implements it.
class ServerCheckView {
public:
    enum class Icon { Warning, Error };
    virtual ~ServerCheckView() = default;
    // A modal message with one OK button.
    virtual void ShowMessage(const std::string& text, Icon icon) = 0;
    // Closes the window; its closing runs ServerSearch::FormClose, after which the program ends.
    virtual void CloseWindow() = 0;
    // Ends the program at once, without the closing step.
    virtual void EndProgram() = 0;
};

// The window's logic. Every handler runs on the user-interface thread and lets no exception out.
// The requests run on worker threads, the candidates' side by side, so the window answers
// throughout and the search ends within kListenTime and one request's limit, however many
// servers announce.
class ServerSearch {
public:
    enum class Stage { Created, Checking, Waiting, Listening, Asking, Over };

    // updaterProgram: the updater's file (the registry's Path + "/AutoUpdate/RVAU").
    ServerSearch(TDM& dm, Clock& clock, ServerCheckView& view, std::string updaterProgram);
    ~ServerSearch();
    ServerSearch(const ServerSearch&) = delete;
    ServerSearch& operator=(const ServerSearch&) = delete;

    // At creation: a [SERVER] PORT that is not a port is reported, and the search then listens
    // nowhere (it finds nothing).
    void FormCreate();
    // The window is shown: the stored server is checked in the background and used when it
    // answers; otherwise the search starts listening kFirstTick later, for kListenTime.
    void FormShow();
    // The window closes (once): the updater is started with the address found, or the
    // not-found message is shown. Stops the search.
    void FormClose();
    // A sender of an announcement, in order of arrival.
    void IdUDPServerUDPRead(const std::string& sender);

    // Where the search stands: the stored server being checked, waiting for the first tick,
    // listening, asking the candidates, or over (decided, ended or closed).
    Stage CurrentStage() const { return stage_; }

private:
    // Runs a step of the search; any error in it shows the cannot-connect message (error icon)
    // and ends the program.
    void Step(const char* name, const std::function<void()>& step);
    void QuickCheckDone(bool answered, const std::string& stored);
    void StartListening();
    void Decide();
    void LoadFigureArrived(std::size_t candidate, std::optional<long> figure);
    // The search found `address` (or nothing, when empty): it is written and the window closes.
    void Conclude(const std::string& address);
    // Stops timers, listening and requests; results still on their way are dropped.
    void StopSearch();

    TDM& dm_;
    ServerCheckView& view_;
    std::string updaterProgram_;
    std::optional<int> announcePort_;
    AnnouncementListener IdUDPServer_;
    std::unique_ptr<ClockTimer> tmServerCheck_; // the first tick, after kFirstTick
    std::unique_ptr<ClockTimer> tmSearchEnd_;   // the end of listening, kListenTime later
    Stage stage_ = Stage::Created;
    bool closed_ = false;
    // Set when the search stops: every request under way ends within about a second.
    std::shared_ptr<std::atomic<bool>> abort_ = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<Worker> checker_;             // the quick check
    std::vector<std::unique_ptr<Worker>> askers_; // one per candidate
    std::vector<std::optional<long>> figures_;    // by candidate
    std::size_t figuresPending_ = 0;
};

} // namespace lodgeview::serverfinder
