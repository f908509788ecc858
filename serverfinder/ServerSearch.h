#pragma once
// The server finder's logic: the start command, the quick check of the stored server, the
// search by announcements with the choice between servers, and the start of the updater with
// the address found. The window (ServerCheckForm.h) only shows it, so tests drive it headless.
#include "platform/Clock.h"
#include "player/service/HttpGet.h"
#include "player/service/ServiceExchange.h"
#include "serverfinder/AnnouncementListener.h"
#include "serverfinder/DataModule.h"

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
// answers with a flood, from holding the window (the requests run on its thread).
inline const HttpLimits kFinderLimits{std::chrono::milliseconds(2000), std::chrono::milliseconds(5000), 64 * 1024};

// IF-ONS-43 to dm.ServerIP: true when the server answers at all (a 2xx reply with a body); what
// it answers is not looked at.
bool StoredServerAnswers(const TDM& dm, HttpClient& http);

// The load figure of an IF-ONS-37 reply: CONNECT_CNT when RESULT is there, its MESSAGE is
// exactly "SUCCESS" and CONNECT_CNT is a 32-bit decimal integer; nothing otherwise.
std::optional<long> LoadFigure(const ServiceReply& reply);

// Asks each candidate in order (IF-ONS-37) and returns the one with the greatest load figure
// above 0, the earlier one among equals; nothing when none qualifies. A candidate that cannot
// be reached or whose reply cannot be read is left out.
std::optional<std::string> ChooseServer(const std::vector<std::string>& candidates, const std::string& portSuffix,
                                        HttpClient& http);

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
class ServerSearch {
public:
    // updaterProgram: the updater's file (the registry's Path + "/AutoUpdate/RVAU").
    ServerSearch(TDM& dm, Clock& clock, HttpClient& http, ServerCheckView& view, std::string updaterProgram);

    // At creation: a [SERVER] PORT that is not a port is reported, and the search then listens
    // nowhere (it finds nothing).
    void FormCreate();
    // The window is shown: the stored server is used when it answers; otherwise the search
    // starts listening kFirstTick later, for kListenTime.
    void FormShow();
    // The window closes (once): the updater is started with the address found, or the
    // not-found message is shown. Stops the search.
    void FormClose();
    // A sender of an announcement, in order of arrival.
    void IdUDPServerUDPRead(const std::string& sender);

private:
    // Runs a step of the search; any error in it shows the cannot-connect message (error icon)
    // and ends the program.
    void TimerStep(void (ServerSearch::*step)());
    void StartListening();
    void Decide();
    void StopSearch();

    TDM& dm_;
    HttpClient& http_;
    ServerCheckView& view_;
    std::string updaterProgram_;
    std::optional<int> announcePort_;
    AnnouncementListener IdUDPServer_;
    std::unique_ptr<ClockTimer> tmServerCheck_;  // the first tick, after kFirstTick
    std::unique_ptr<ClockTimer> tmSearchEnd_;    // the end of listening, kListenTime later
    bool closed_ = false;
};

} // namespace lodgeview::serverfinder
