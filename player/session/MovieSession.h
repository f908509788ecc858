#pragma once
// The movie session: from a play command that the command channel let through to the end of
// playback. The paid-movie check and the purchase, the play authorisation that hands out the
// stream addresses, the playlist (an advertisement first when the server names one, then the
// movie), the advertisement watch, the end of playback, the preview countdown and the
// play-status reports. Everything runs on the user-interface thread but the exchanges with the
// server, which go out in order from the session's worker; the session talks to the media
// player, the panel, the loading page, the main window's movie area, the clock and the server
// through their interfaces, so it runs headless in tests.
#include "platform/Clock.h"
#include "platform/HandlerGuard.h"
#include "platform/Worker.h"
#include "player/controls/MediaPlayer.h"
#include "player/controls/WebBrowser.h"
#include "player/mediacontrol/MediaControl.h"
#include "player/service/HttpGet.h"
#include "player/service/ServiceExchange.h"
#include "player/session/PlayCommand.h"
#include "player/session/ViewingRecord.h"
#include "player/startup/DataModule.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lodgeview {

// The main window's movie area, as the session switches it.
class MovieArea {
public:
    virtual ~MovieArea() = default;
    // A start begins: the video and the title picture go.
    virtual void HideMovieArea() = 0;
    virtual void ShowLoading() = 0;
    virtual bool VideoShown() const = 0;
    // Playback has been seen: the video, without the loading and title pictures.
    virtual void ShowVideo() = 0;
    // Playback has ended: the title picture, without the loading picture and the video.
    virtual void ShowTitle() = 0;
};

// What leaves the session for other modules and the guest.
struct SessionSeams {
    // Runs the payment dialog for the purchase page at url; >= 0 when the viewing was bought.
    std::function<int(const std::string& url)> purchase;
    // Rebuilds the logo overlay's list for the next movie; true for the rating class "Y".
    std::function<void(bool variant)> logoChange;
    // A warning box with a single "Yes" button.
    ErrorSink warn;
};

// The session's way to the server. Every exchange goes out from the session's worker with a
// client of its own, made on the user-interface thread when the exchange is asked for and used
// on the worker alone; it gives up within its own time limits and about a second after abort is
// set (the start stopped waiting for it, or the session ends).
// The program's clients are CurlHttpClient with HttpGet's limits.
struct SessionLink {
    std::function<std::unique_ptr<HttpClient>(const std::atomic<bool>& abort)> newClient = [](const std::atomic<bool>& abort) {
        return std::make_unique<CurlHttpClient>(HttpLimits{}, &abort);
    };
    std::chrono::milliseconds exchangeBound = kExchangeBound;
};

// The controls the session drives. The status timer is the owner's StatusTimer: its first tick
// loads the menu pages, the owner gives the later ones to StatusTimerTimer.
struct SessionControls {
    MediaPlayer& vlc;
    MediaControl& panel;
    WebBrowser& loading; // holds loading.html with showHide(name)
    MovieArea& area;
    ClockTimer& statusTimer;
};

// An item this player added to the media player.
struct AList {
    int ItemId;
    std::string Url;
};

// Input state 0 read twice this far apart is the end of playback.
inline constexpr std::chrono::milliseconds kEndConfirmWait{1000};

// Preview length in whole minutes, halves to the even neighbour (90000 and 150000 give 2).
int PreviewMinutesOf(std::int64_t previewLengthMs);

// A decimal integer of the server or a page (blanks around it allowed). Throws
// std::invalid_argument "'<text>' is not a valid integer value".
std::int64_t ParseInteger(const std::string& text);

class MovieSession {
public:
    // settings: constant; playback: the session writes the movie item it adds (LastMovieUrl,
    // LastMovieOptions) for the panel's seeks.
    MovieSession(const TDM& settings, PlaybackState& playback, SessionControls controls, Clock& clock, SessionLink link,
                 SessionSeams seams);
    ~MovieSession();
    MovieSession(const MovieSession&) = delete;
    MovieSession& operator=(const MovieSession&) = delete;

    // Work that a new command must not enter: a command from its acceptance to the end of its
    // start (its dialogs included), the end check with its one-second wait, the report of a
    // viewing left behind. They let events run (dialogs, waits), so another command can arrive
    // meanwhile; while a hold exists it must not start (the channel keeps it until the hold is
    // gone). Status ticks go on under a hold: a movie that ends while the age or the payment
    // dialog is open is reported ended; they wait only while a start or an end check is under
    // way (Working()).
    class Hold {
    public:
        explicit Hold(int& count) : count_(&count) { ++*count_; }
        Hold(Hold&& other) noexcept : count_(other.count_) { other.count_ = nullptr; }
        Hold& operator=(Hold&&) = delete;
        ~Hold()
        {
            if (count_)
                --*count_;
        }

    private:
        int* count_;
    };
    [[nodiscard]] Hold HoldSession() { return Hold(holds_); }
    bool Held() const { return holds_ > 0; }
    // A start (from stopping the old movie to the new one playing) or an end check is under way.
    bool Working() const { return working_ > 0; }
    // Called when the end check lets go of the session: a command held back meanwhile may go.
    std::function<void()> whenReleased;

    // A command was accepted: traced, and timed for the trace of the movie's first picture.
    void CommandAccepted(const PlayCommand& command);

    // IF-SCS-23: true when the movie is free or the guest bought it now. Warns when the server
    // gives no result (none within the exchange bound included).
    bool CheckPaidMovie(const std::string& movieId);
    bool RunPurchase(const std::string& room, const std::string& movieId, const std::string& mac);
    // Stops a running movie, authorises the new one (IF-SCS-14) and plays it; every report made
    // for the new movie names it, the advertisement's too. Failures the server reports, and an
    // authorisation that does not come within the exchange bound, are warned about here; other
    // errors (a broken reply, a number that is not one, the media player) are thrown for the
    // caller's warning box. The panel's Busy is cleared on every way out.
    void StartPlay(const PlayCommand& command);
    int AddToPlayList(const std::string& url, const std::string& totalTime, bool isAdvertisement);
    // IF-SCS-15, made now (its fields are taken here) and sent from the worker after every
    // exchange made before it; a result other than success shows an on-video message, anything
    // else is ignored. With a viewing record kept, a playing report first writes the record,
    // the report of the end removes it once it has gone out, and a viewing left behind that
    // the server has not yet heard the end of is reported before anything else.
    void ReportPlayStatus(const std::string& status, std::int64_t position);

    // Keeps the viewing under way in the record file at path (ViewingRecord.h).
    void KeepViewingRecord(const std::string& path);
    // At start-up, before the first command: reports a viewing that a previous run left in the
    // record as ended at started (this run's start), from a worker, so that nothing here waits
    // for the server. The session is held until the server has answered or failed: a command
    // that comes meanwhile waits, and the end goes out before anything of a new movie.
    void CloseLeftoverViewing(std::chrono::system_clock::time_point started);
    bool ClosingLeftover() const { return leftoverHold_.has_value(); }
    // Exchanges posted to the worker and not yet finished; for tests.
    std::size_t PendingExchanges() const;
    // Blocks until none is pending, at most timeout; true when none is. For tests.
    bool WaitForExchanges(std::chrono::milliseconds timeout) const;
    void ClearPlayerList();
    void DisposePlayList();

    // The status timer's ticks after the one that loaded the menu pages.
    void StatusTimerTimer();
    // The main window hides and stops the movie: the advertisement watch and the preview
    // countdown end, the playlist is emptied, and the title picture and the panel's rest state
    // come back.
    void FormClose();

    const std::vector<AList>& PlayList() const { return playList_; }
    const std::string& CurrentMovieId() const { return currentMovieId_; }
    bool HasAd() const { return hasAd_; }
    int PreviewMinutes() const { return previewMinutes_; }
    ClockTimer& PlayListTimer() { return *playListTimer_; }
    ClockTimer& DemoTimer() { return *demoTimer_; }

private:
    // The record of IF-SCS-23 and IF-SCS-14.
    std::string MovieRecord(const std::string& movieId) const;
    // Sends command with record from the worker while events run here, for at most the
    // exchange bound; an empty reply (no RESULT) when none came in time. The exchange's errors
    // (a broken reply) are thrown here.
    ServiceReply Exchange(const char* command, const std::string& record);
    // Sends the end of the viewing left behind from the worker, unless it is already there.
    void PostLeftover();
    Worker& TheWorker();
    void PlayListTimerTimer();
    void DemoTimerTimer();
    void MovieStarted();
    void EndOfPlayback();

    const TDM& dm_;
    PlaybackState& playback_;
    SessionControls c_;
    Clock& clock_;
    SessionLink link_;
    SessionSeams seams_;
    std::unique_ptr<ClockTimer> playListTimer_, demoTimer_;
    QObject context_; // detaches the media player's events with the session

    int holds_ = 0;
    int working_ = 0;
    std::vector<AList> playList_;
    std::string currentMovieId_;
    std::string playStartStamp_;
    int reportTick_ = 0;
    bool hasAd_ = false;
    bool seekAllowed_ = true; // the movie may be seeked once it plays (not a preview)
    int adItem_ = -1, movieItem_ = -1;
    int previewMinutes_ = 0;
    int previewCountdown_ = 10;

    std::string commandMovieId_;
    std::chrono::system_clock::time_point commandTime_{};
    bool pictureTraced_ = true;

    std::optional<ViewingRecord> record_;
    std::optional<Hold> leftoverHold_; // the leftover's end, at start-up, is with the worker
    bool leftoverPosted_ = false;      // the leftover's end is with the worker
    // Set as the session ends: the exchanges' clients give up.
    std::atomic<bool> ending_{false};
    // Last, so that it ends first: its result reaches this object only while the worker lives.
    std::unique_ptr<Worker> worker_;
};

} // namespace lodgeview
