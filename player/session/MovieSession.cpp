#include "player/session/MovieSession.h"

#include "platform/AwaitJob.h"
#include "platform/Text.h"
#include "platform/TimeStamp.h"
#include "platform/Trace.h"
#include "player/session/LogoItemOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace lodgeview {
namespace {

constexpr std::chrono::milliseconds kPlayListInterval{500}, kDemoInterval{1000};
constexpr int kCountdownSeconds = 10;
// Periodic playing reports: after this many playing ticks of the status timer.
constexpr int kReportTicks = 10;

const char kPaidCheckFailed[] = "유료 영화 인증을 실패 했습니다. 관리자에게 문의하세요.[MSG:";
const char kAuthorisationFailed[] = "상영인증을 실패 했습니다. 관리자에게 문의하세요.";
const char kReportFailed[] = "상영상태 저장 정보 저장에 실패 했습니다. [";

// Ends the panel's Busy whichever way a start ends.
struct BusyEnd {
    MediaControl& panel;
    ~BusyEnd() { panel.Busy = false; }
};

} // namespace

int PreviewMinutesOf(std::int64_t previewLengthMs)
{
    // nearbyint rounds halves to the even neighbour in the default rounding mode. A page's
    // length beyond any real preview still gives a number of minutes.
    const double minutes = std::nearbyint(static_cast<double>(previewLengthMs) / 60000.0);
    return static_cast<int>(
        std::clamp(minutes, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

std::int64_t ParseInteger(const std::string& text)
{
    // Blanks before the number are the C library's, those after it the line's.
    const IntegerSyntax serverNumber = IntegerSyntax().WithSign(IntegerSign::PlusOrMinus).SkippingBlanks(kCBlanks, " \t\r\n");
    if (const std::optional<std::int64_t> value = ReadInteger<std::int64_t>(text, serverNumber))
        return *value;
    throw std::invalid_argument("'" + text + "' is not a valid integer value");
}

MovieSession::MovieSession(const TDM& settings, PlaybackState& playback, SessionControls controls, Clock& clock, SessionLink link,
                           SessionSeams seams)
    : dm_(settings), playback_(playback), c_(controls), clock_(clock), link_(std::move(link)), seams_(std::move(seams))
{
    playListTimer_ =
        clock_.NewTimer(kPlayListInterval, [this] { Guarded("PlayListTimerTimer", [this] { PlayListTimerTimer(); }); });
    demoTimer_ = clock_.NewTimer(kDemoInterval, [this] { Guarded("DemoTimerTimer", [this] { DemoTimerTimer(); }); });
    QObject::connect(&c_.vlc.events, &MediaPlayerEvents::ItemPlaying, &context_, [this](int id) {
        Guarded("ItemPlaying", [this, id] {
            // The movie (or a restart of it) is playing once an item other than the
            // advertisement plays; the state poll alone misses the short change between them.
            if (playListTimer_->Active() && id != -1 && id != adItem_)
                MovieStarted();
        });
    });
    QObject::connect(&c_.vlc.events, &MediaPlayerEvents::VideoShown, &context_, [this](int id) {
        Guarded("VideoShown", [this, id] {
            if (id != movieItem_ || pictureTraced_)
                return;
            pictureTraced_ = true;
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now() - commandTime_).count();
            Trace("movie picture " + currentMovieId_ + " " + std::to_string(ms) + " ms after the play command");
        });
    });
}

MovieSession::~MovieSession()
{
    // The exchange under way gives up (its client sees the flag), and the worker's end, which
    // waits for it, comes within about a second.
    ending_ = true;
}

void MovieSession::CommandAccepted(const PlayCommand& command)
{
    commandTime_ = clock_.Now();
    Trace("play command " + command.MovieId);
}

std::string MovieSession::MovieRecord(const std::string& movieId) const
{
    return PlayRecord({{"TP_VIEW", "20"},
                       {"NO_ROOM", dm_.RoomNo},
                       {"ID_MAC", GetMacText()},
                       {"NO_HDD_SERIAL", GetDiskSerialText("/")},
                       {"ID_EQUIP", dm_.EquipId},
                       {"ID_MOVIE", movieId}});
}

Worker& MovieSession::TheWorker()
{
    if (!worker_)
        worker_ = std::make_unique<Worker>();
    return *worker_;
}

std::size_t MovieSession::PendingExchanges() const { return worker_ ? worker_->Pending() : 0; }

bool MovieSession::WaitForExchanges(std::chrono::milliseconds timeout) const { return !worker_ || worker_->WaitIdle(timeout); }

ServiceReply MovieSession::Exchange(const char* command, const std::string& record)
{
    // The exchange waits its turn behind the reports made before it (a "30" of the old movie
    // goes out first). The client is made here and used on the worker alone.
    const std::optional<ServiceReply> reply =
        AwaitJob<ServiceReply>(TheWorker(), link_.exchangeBound,
                               [newClient = link_.newClient, server = ServerAddress{dm_.ServerHost, dm_.PortSuffix},
                                command = std::string(command), record](const std::atomic<bool>& abort) {
                                   const std::unique_ptr<HttpClient> http = newClient(abort);
                                   return ServiceClient(server, *http).ServiceRequest(command, record);
                               });
    if (!reply) {
        Trace(std::string(command) + ": no answer within " + std::to_string(link_.exchangeBound.count()) + " ms");
        return ServiceReply();
    }
    return *reply;
}

bool MovieSession::CheckPaidMovie(const std::string& movieId)
{
    const ServiceReply reply = Exchange("IF-SCS-23", MovieRecord(movieId));
    if (!reply.HasResult()) {
        seams_.warn(kPaidCheckFailed + reply.RootText("CODE") + "]");
        return false;
    }
    if (!reply.Succeeded())
        return false;
    const std::int64_t price = ParseInteger(reply.Result("PRICE"));
    if (reply.Result("IS_PPV") != "Y" || price <= 0)
        return true;
    return RunPurchase(dm_.RoomNo, movieId, GetMacText());
}

bool MovieSession::RunPurchase(const std::string& room, const std::string& movieId, const std::string& mac)
{
    const std::string url =
        dm_.ServerPage("/service/purchase/MVK_PURCHASE_INFO.PHP?NO_ROOM=" + room + "&CONTENT_ID=" + movieId + "&ID_MAC=" + mac);
    return seams_.purchase(url) >= 0;
}

void MovieSession::StartPlay(const PlayCommand& command)
{
    const Hold hold = HoldSession();
    const Hold working(working_);
    const BusyEnd busyEnd{c_.panel};
    // A preview's length is read before anything changes: a bad one must not leave a preview
    // playing without its limit.
    const bool preview = command.PreviewFlag == "Y";
    const int previewMinutes = preview ? PreviewMinutesOf(ParseInteger(command.PreviewLength)) : 0;

    demoTimer_->Stop();
    if (c_.vlc.IsPlaying()) {
        c_.statusTimer.Stop();
        c_.panel.Busy = true;
        ReportPlayStatus("30", c_.panel.GetPosition());
        c_.vlc.Stop();
    }
    c_.panel.SeekTo(0);
    c_.panel.SetPlayTime("00:00:00");
    playListTimer_->Stop();
    c_.area.HideMovieArea();
    clock_.Wait(std::chrono::milliseconds(0));
    c_.vlc.SetVolume(c_.panel.GetVolume());
    clock_.Wait(std::chrono::milliseconds(0));

    c_.loading.RunScript(std::string("showHide(\"") + (command.RatingClass == "Y" ? "loading2" : "loading1") + "\");");
    c_.area.ShowLoading();
    clock_.Wait(std::chrono::milliseconds(0));

    const ServiceReply reply = Exchange("IF-SCS-14", MovieRecord(command.MovieId));
    if (!reply.HasResult()) {
        seams_.warn(std::string(kAuthorisationFailed) + "[MSG:" + reply.RootText("CODE") + "]");
        return;
    }
    DisposePlayList();
    ClearPlayerList();
    if (!reply.Succeeded()) {
        seams_.warn(std::string(kAuthorisationFailed) + "[ZUVU:" + reply.Result("CODE") + "]");
        return;
    }
    seams_.logoChange(command.RatingClass == "Y");

    const std::string movieUrl = reply.Result("URL_MOVIE");
    const std::int64_t seconds = ParseInteger(reply.Result("TM_PLAY"));
    if (seconds > std::numeric_limits<std::int64_t>::max() / 1000 || seconds < std::numeric_limits<std::int64_t>::min() / 1000)
        throw std::invalid_argument("'" + reply.Result("TM_PLAY") + "' is not a valid play length");
    const std::string total = MsToTimeText(seconds * 1000);
    const std::string adUrl = reply.Result("URL_ADV_MOVIE");

    hasAd_ = false;
    adItem_ = movieItem_ = -1;
    c_.panel.MovieActive = true;
    // The advertisement's report names the movie it comes with: a report of the previous
    // movie (or of none, after start-up) would count a viewing that is not happening.
    currentMovieId_ = command.MovieId;
    if (!adUrl.empty()) {
        adItem_ = AddToPlayList(adUrl, "00:00:00", true);
        hasAd_ = true;
        c_.panel.MovieActive = false;
    }
    reportTick_ = 1;
    movieItem_ = AddToPlayList(movieUrl, total, false);
    pictureTraced_ = false;

    c_.panel.PlayPause();
    c_.vlc.PlayItem(movieItem_);
    c_.statusTimer.Start();

    // Seeking would restart the movie's stream and skip the advertisement, and would let a
    // preview run past its limit: it waits for the movie, and a preview never gets it.
    seekAllowed_ = !preview;
    c_.panel.SetSeekEnabled(seekAllowed_ && !hasAd_);
    if (preview) {
        previewMinutes_ = previewMinutes;
        previewCountdown_ = kCountdownSeconds;
        demoTimer_->Start();
    }
    if (hasAd_)
        playListTimer_->Start();
}

int MovieSession::AddToPlayList(const std::string& url, const std::string& totalTime, bool isAdvertisement)
{
    c_.panel.SetTotalTime(totalTime);
    if (isAdvertisement && c_.vlc.ItemCount() > 0 && c_.vlc.IsPlaying()) {
        try {
            c_.vlc.Stop();
        } catch (const MediaPlayerError&) {
        }
    }
    ReportPlayStatus("20", 0);
    const std::vector<std::string> options = LogoItemOptions(dm_.PlayerOptions, dm_.AppPath);
    const int id = c_.vlc.Add(url, options);
    playList_.push_back({id, url});
    if (isAdvertisement) {
        if (c_.panel.SeekEnabled())
            c_.panel.SetSeekEnabled(false);
    } else {
        playback_.LastMovieUrl = url;
        playback_.LastMovieOptions = options;
        c_.statusTimer.Start();
    }
    return id;
}

void MovieSession::ReportPlayStatus(const std::string& status, std::int64_t position)
{
    if (status == "20" && position == 0)
        playStartStamp_ = LocalTimeStamp(clock_.Now());
    const std::string endStamp = status == "30" ? LocalTimeStamp(clock_.Now()) : "";
    // A report never stops playback, and nothing here waits for it: no answer, a broken one or
    // a failing message is only traced.
    Guarded("ReportPlayStatus", [&] {
        const Viewing viewing{currentMovieId_, playStartStamp_,       position, dm_.RoomNo, dm_.EquipId,
                              GetMacText(),    GetDiskSerialText("/")};
        std::optional<Viewing> ended;
        if (record_) {
            PostLeftover();
            if (status == "20")
                record_->Playing(viewing);
            else if (status == "30")
                ended = viewing;
        }
        Worker& worker = TheWorker();
        // The job gets copies; its client aborts when the session ends, which so never waits
        // for a slow server.
        worker.Post([this, &worker, http = std::shared_ptr<HttpClient>(link_.newClient(ending_)),
                     server = ServerAddress{dm_.ServerHost, dm_.PortSuffix}, record = PlayStatusRecord(viewing, status, endStamp),
                     ended](const std::atomic<bool>&) {
            std::optional<std::string> refusal;
            try {
                const ServiceReply reply = ServiceClient(server, *http).ServiceRequest("IF-SCS-15", record);
                if (reply.HasResult() && !reply.Succeeded())
                    refusal = reply.Result("CODE");
            } catch (const std::exception& e) {
                Trace(std::string("ReportPlayStatus: ") + e.what());
            }
            if (!refusal && !ended)
                return;
            worker.PostResult([this, refusal, ended] {
                if (refusal)
                    Guarded("ReportPlayStatus", [&] { c_.panel.ShowVideoMessage(kReportFailed + *refusal + "]"); });
                // Only after the report: a player that dies in the middle of it reports the end
                // again at its next start rather than never.
                if (ended)
                    record_->Ended(*ended);
            });
        });
    });
}

void MovieSession::KeepViewingRecord(const std::string& path) { record_.emplace(path); }

void MovieSession::CloseLeftoverViewing(std::chrono::system_clock::time_point started)
{
    if (!record_ || leftoverHold_ || !record_->FindLeftover(LocalTimeStamp(started)))
        return;
    leftoverHold_.emplace(HoldSession());
    PostLeftover();
}

void MovieSession::PostLeftover()
{
    if (!record_->LeftoverWaits() || leftoverPosted_)
        return;
    leftoverPosted_ = true;
    Worker& worker = TheWorker();
    worker.Post([this, &worker, http = std::shared_ptr<HttpClient>(link_.newClient(ending_)),
                 server = ServerAddress{dm_.ServerHost, dm_.PortSuffix},
                 record = record_->LeftoverReport()](const std::atomic<bool>&) {
        bool answered = false;
        try {
            answered = ReportViewingEnd(ServiceClient(server, *http), record);
        } catch (const std::exception& e) {
            Trace(std::string("CloseLeftoverViewing: ") + e.what());
        }
        worker.PostResult([this, answered] {
            leftoverPosted_ = false;
            Guarded("CloseLeftoverViewing", [this, answered] { record_->LeftoverReported(answered); });
            if (!leftoverHold_)
                return;
            leftoverHold_.reset();
            Guarded("CloseLeftoverViewing", [this] {
                if (whenReleased)
                    whenReleased();
            });
        });
    });
}

void MovieSession::ClearPlayerList() { c_.vlc.ClearItems(); }

void MovieSession::DisposePlayList() { playList_.clear(); }

void MovieSession::StatusTimerTimer()
{
    // A dialog of a command (the age check, the payment) holds the session but is no start:
    // the movie that plays meanwhile is reported and its end seen as ever.
    if (c_.panel.Busy || Working())
        return;
    const int state = c_.vlc.InputState();
    if (state == kInputPlaying) {
        if (!c_.area.VideoShown())
            c_.area.ShowVideo();
        if (reportTick_ < kReportTicks) {
            ++reportTick_;
        } else {
            ReportPlayStatus("20", c_.panel.GetPosition());
            reportTick_ = 0;
        }
    } else if (state == kInputNone) {
        // Declared first so that it runs after the hold is gone.
        struct Released {
            MovieSession& session;
            ~Released()
            {
                if (session.whenReleased)
                    session.whenReleased();
            }
        } released{*this};
        const Hold hold = HoldSession();
        const Hold working(working_);
        // Between two items the input is briefly none; only a second read a second later
        // tells the end.
        clock_.Wait(kEndConfirmWait);
        if (c_.vlc.InputState() == kInputNone)
            EndOfPlayback();
    }
}

void MovieSession::EndOfPlayback()
{
    c_.area.ShowTitle();
    c_.panel.SetPlayState(0);
    c_.statusTimer.Stop();
    ReportPlayStatus("30", c_.panel.GetPosition());
    c_.panel.SetPlayTime("00:00:00");
    Guarded("ClearPlayerList", [this] { ClearPlayerList(); });
    demoTimer_->Stop();
}

void MovieSession::PlayListTimerTimer()
{
    if (playList_.size() <= 1 || !hasAd_)
        return;
    const int state = c_.vlc.InputState();
    if (state == kInputPaused) {
        c_.vlc.Play();
    } else if (state == kInputPlaying) {
        const int current = c_.vlc.CurrentItem();
        if (current != -1 && current != adItem_)
            MovieStarted();
    }
}

void MovieSession::MovieStarted()
{
    if (!playList_.empty() && playList_.front().ItemId == adItem_)
        playList_.erase(playList_.begin());
    c_.panel.SetSeekEnabled(seekAllowed_);
    c_.panel.SetPlayState(kInputPlaying);
    c_.panel.MovieActive = true;
    playListTimer_->Stop();
}

void MovieSession::DemoTimerTimer()
{
    const std::vector<std::string> fields = SplitFields(c_.panel.PlayTimeText(), ':');
    const std::int64_t minutes = fields.size() == 3 ? ParseInteger(fields[1]) : 0;
    if (minutes < previewMinutes_) {
        previewCountdown_ = kCountdownSeconds;
    } else if (previewCountdown_ > 0) {
        char text[64];
        std::snprintf(text, sizeof text, "%02d초 후 자동 종료 됩니다.", previewCountdown_);
        c_.panel.ShowVideoMessage(text);
        --previewCountdown_;
    } else {
        previewCountdown_ = kCountdownSeconds;
        demoTimer_->Stop();
        if (c_.vlc.IsPlaying())
            c_.vlc.Stop();
    }
}

void MovieSession::FormClose()
{
    playListTimer_->Stop();
    demoTimer_->Stop();
    DisposePlayList();
    // The window stops the movie as it hides: it comes back with the title picture and a
    // panel at rest, not with the frozen picture of a movie that no longer plays.
    if (c_.area.VideoShown())
        c_.area.ShowTitle();
    c_.panel.SetPlayState(0);
    c_.panel.SetPlayTime("00:00:00");
}

} // namespace lodgeview
