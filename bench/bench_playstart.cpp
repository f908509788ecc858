// Play start and seek of the player next to a bare libVLC program, alternating in one run, on a
// display (Xvfb in scripts/bench_playstart.sh) against the in-process substitute VOD server on
// loopback.
//
// The player's path is the program's own: the command channel hears the menu page's status text
// (a headless browser stands in for the page), the movie session checks and authorises the title
// and plays it on the real libVLC media player, whose video is drawn in a window above the real
// control panel.
//  - play start: from handing over "TAVIRA_VIDEO=..." of a free title without advertisement to
//    the movie item's first picture (events.VideoShown);
//  - seek: from the panel's Next press to the new item's first picture.
// Both run against a media player that already exists, as in the program.
//
// The bare path is what any libVLC program needs at the least: one instance and one media player
// drawing into a window, made once; then per start a media from the same address (for the seek,
// the address the player's seek used, with its "&POS="), play, and the media player's first
// video output (libvlc_MediaPlayerVout).
//
// Further rows tell where the time goes: the player's own work before libVLC takes over (the
// exchanges, the playlist), its media layer alone, the bare start with the player's item options
// and through a media list player (as the media layer plays), the IF-VLC-07 exchange, a bare
// restart that stops the playing stream first, as the seek does, and a bare start whose thread
// spins the event loop meanwhile instead of sleeping.
//
// Both sides wait asleep, the player's in its event loop (RunUntil) and the bare one on a
// condition variable: on the 2-core machine a waiting loop that spins takes a processor from
// libVLC's threads and slows the start it measures.
//
// Usage: bench_playstart [runs (default 11)]. Prints medians and ratios; exit code 1 when a run
// failed.
#include "SampleVodServer.h"
#include "fakes/FakeWebBrowser.h"

#include "devserver/WebDesk.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/HeapPolicy.h"
#include "platform/Trace.h"
#include "player/controls/media/VlcMediaPlayer.h"
#include "player/mediacontrol/MediaControlForm.h"
#include "player/service/HttpGet.h"
#include "player/service/ServiceExchange.h"
#include "player/session/CommandChannel.h"
#include "player/session/MovieSession.h"
#include "player/startup/DataModule.h"

#include <vlc/vlc.h>

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace lodgeview {
namespace {

using Ms = std::chrono::duration<double, std::milli>;
using SteadyClock = std::chrono::steady_clock;

constexpr char kTitle[] = "M1002"; // free, no advertisement
constexpr auto kPictureTimeout = std::chrono::seconds(15);

// Runs the event loop until done() or the time is up; false when the time ran out. Between
// events the loop sleeps, as the program's own does; the tick re-checks conditions that no event
// announces.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds within)
{
    const auto deadline = SteadyClock::now() + within;
    QTimer tick;
    tick.start(10);
    while (!done()) {
        if (SteadyClock::now() >= deadline)
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void Require(bool condition, const std::string& what)
{
    if (!condition)
        throw std::runtime_error(what);
}

// The main window's movie area as the session switches it; nothing to show here.
class QuietArea final : public MovieArea {
public:
    void HideMovieArea() override { shown_ = false; }
    void ShowLoading() override {}
    bool VideoShown() const override { return shown_; }
    void ShowVideo() override { shown_ = true; }
    void ShowTitle() override { shown_ = false; }

private:
    bool shown_ = false;
};

// The player's own path, built as the program builds it, minus the main window.
class PlayerPath {
public:
    PlayerPath(test::SampleVodServer& server, const std::string& appPath)
        : server_(server), playback_(Settings(dm_, server, appPath)), control_(dm_, playback_, vlc_, clock_, http_),
          panel_(dm_, control_, &window_),
          statusTimer_(clock_.NewTimer(std::chrono::milliseconds(3000), [this] { session_->StatusTimerTimer(); }))
    {
        auto* layout = new QVBoxLayout(&window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(vlc_.VideoWidget(), 1);
        panel_.setFixedHeight(54);
        layout->addWidget(&panel_);
        window_.resize(640, 414);
        window_.setWindowTitle("player");
        window_.show();

        SessionSeams seams;
        seams.purchase = [](const std::string&) { return -1; };
        // The logo list's rebuild (a file the media layer then reads) is left out: the items name
        // no logo pictures, as in an installation that has none.
        seams.logoChange = [](bool) {};
        seams.warn = [](const std::string& message) { Trace("warning: " + message); };
        session_ = std::make_unique<MovieSession>(dm_, playback_, SessionControls{vlc_, control_, loading_, area_, *statusTimer_},
                                                  clock_, SessionLink{}, seams);
        ChannelSeams channelSeams;
        channelSeams.notify = [](const std::string& text) { Trace("notice: " + text); };
        channelSeams.warn = seams.warn;
        channel_ = std::make_unique<CommandChannel>(dm_, *session_, control_, channelSeams);
        channel_->Listen(menu_);
        QObject::connect(&vlc_.events, &MediaPlayerEvents::VideoShown, &window_, [this](int id) {
            shown_.push_back({id, SteadyClock::now()});
        });
    }

    // Status text to the movie's first picture.
    Ms Start()
    {
        // What a click on the title in the server's menu page sets.
        const std::string command = devserver::PlayCommand(*devserver::Catalogue::Default().Find(kTitle));
        shown_.clear();
        const auto t0 = SteadyClock::now();
        emit menu_.events.StatusTextChange(command);
        // The channel carries the command out from the event loop.
        const int before = lastMovieItem_;
        Require(RunUntil([&] { return MovieItem() > before; }, std::chrono::seconds(10)), "the session started no movie");
        lastStartHandler_ = Ms(SteadyClock::now() - t0);
        lastMovieItem_ = MovieItem();
        return Ms(PictureOf(lastMovieItem_) - t0);
    }

    // Lets the movie play a little, so that the panel's position poll has moved the slider, then
    // presses Next: to the new item's first picture.
    Ms Seek()
    {
        Require(RunUntil([this] { return vlc_.InputState() == kInputPlaying; }, std::chrono::seconds(10)),
                "the movie does not play");
        RunUntil([] { return false; }, std::chrono::milliseconds(1500));
        shown_.clear();
        const int before = vlc_.CurrentItem();
        const auto t0 = SteadyClock::now();
        control_.Jump(MediaControl::JumpDirection::Forward);
        lastSeekHandler_ = Ms(SteadyClock::now() - t0);
        const int item = vlc_.CurrentItem();
        Require(item != before && item >= 0, "Next did not restart the stream");
        return Ms(PictureOf(item) - t0);
    }

    // Stop on the panel, then the session's end of playback (its "30" report), so that the next
    // start begins from an idle player as a guest's first choice does.
    void StopAndSettle()
    {
        const std::size_t ends = EndReports();
        control_.Stop();
        Require(RunUntil([&] { return EndReports() > ends; }, std::chrono::seconds(10)), "the session did not end after Stop");
    }

    // The media layer alone, with the session idle: add the movie's item with the player's
    // options and play it, to its first picture; then the playlist is emptied again.
    Ms LayerStart(const std::string& url)
    {
        shown_.clear();
        const auto t0 = SteadyClock::now();
        const int id = vlc_.Add(url, dm_.PlayerOptions);
        vlc_.PlayItem(id);
        const Ms took(PictureOf(id) - t0);
        vlc_.ClearItems();
        return took;
    }

    const std::string& MovieUrl() const { return playback_.LastMovieUrl; }
    // How long the last Next press kept the user-interface thread: the IF-VLC-07 exchange, stop,
    // clear, add and play.
    Ms SeekHandler() const { return lastSeekHandler_; }
    // How long the last start took until the movie's item had been added and started: the
    // command channel, IF-SCS-23, IF-SCS-14, the IF-SCS-15 report, add and play.
    Ms StartHandler() const { return lastStartHandler_; }
    const std::vector<std::string>& ItemOptions() const { return dm_.PlayerOptions; }

private:
    static TDM& Settings(TDM& dm, test::SampleVodServer& server, const std::string& appPath)
    {
        dm.AppPath = appPath;
        dm.ServerHost = "127.0.0.1";
        dm.PortSuffix = server.portSuffix();
        dm.PlayerOptions = SplitDelimitedList(kDefaultPlayerOptions, dm.OptionDelimiter);
        return dm;
    }

    // Item ids only grow, so a new movie item has a greater id than the last one.
    int MovieItem() const { return session_->PlayList().empty() ? -1 : session_->PlayList().back().ItemId; }

    SteadyClock::time_point PictureOf(int id)
    {
        SteadyClock::time_point at;
        const bool seen = RunUntil(
            [&] {
                for (const auto& [shownId, time] : shown_) {
                    if (shownId == id) {
                        at = time;
                        return true;
                    }
                }
                return false;
            },
            kPictureTimeout);
        Require(seen, "no picture of item " + std::to_string(id));
        return at;
    }

    std::size_t EndReports() const
    {
        std::size_t n = 0;
        for (const auto& entry : server_.server().Log().Entries()) {
            if (entry.command == "IF-SCS-15" && entry.record && entry.record->find("ST_PLAY^30") != std::string::npos)
                ++n;
        }
        return n;
    }

    test::SampleVodServer& server_;
    TDM dm_;
    PlaybackState playback_;
    QtClock clock_;
    CurlHttpClient http_;
    VlcMediaPlayer vlc_;
    MediaControl control_;
    QWidget window_;
    TfrmMediaControl panel_;
    test::FakeWebBrowser menu_, loading_;
    QuietArea area_;
    std::unique_ptr<ClockTimer> statusTimer_;
    std::unique_ptr<MovieSession> session_;
    std::unique_ptr<CommandChannel> channel_;
    std::vector<std::pair<int, SteadyClock::time_point>> shown_;
    int lastMovieItem_ = -1;
    Ms lastSeekHandler_{}, lastStartHandler_{};
};

// A bare libVLC program: one instance and one media player drawing into a window of its own.
class BarePath {
public:
    BarePath()
    {
        window_.setAttribute(Qt::WA_NativeWindow);
        window_.resize(640, 360);
        window_.setWindowTitle("bare libVLC");
        window_.show();
        vlc_ = libvlc_new(0, nullptr);
        Require(vlc_ != nullptr, "libVLC does not start");
        player_ = libvlc_media_player_new(vlc_);
        libvlc_media_player_set_xwindow(player_, static_cast<uint32_t>(window_.winId()));
        libvlc_event_attach(libvlc_media_player_event_manager(player_), libvlc_MediaPlayerVout, &BarePath::OnVout, this);
        list_ = libvlc_media_list_new(vlc_);
        listPlayer_ = libvlc_media_list_player_new(vlc_);
        libvlc_media_list_player_set_media_list(listPlayer_, list_);
        libvlc_media_list_player_set_media_player(listPlayer_, player_);
    }
    ~BarePath()
    {
        libvlc_media_list_player_stop(listPlayer_);
        libvlc_media_list_player_release(listPlayer_);
        libvlc_media_list_release(list_);
        libvlc_media_player_stop(player_);
        libvlc_media_player_release(player_);
        libvlc_release(vlc_);
    }
    BarePath(const BarePath&) = delete;
    BarePath& operator=(const BarePath&) = delete;

    // New media of url (with options), play, first video output. Playback goes on. With
    // stopFirst, stopping what plays is part of the time, as in the player's seek.
    Ms Start(const std::string& url, const std::vector<std::string>& options = {}, bool stopFirst = false)
    {
        return WaitForPicture(Begin(url, options, stopFirst), url);
    }

    // Start(url) while this thread runs the event loop without ever sleeping until the picture,
    // as the player's side of this benchmark once waited: what such a loop takes from libVLC's
    // threads on this machine.
    Ms StartSpinning(const std::string& url)
    {
        const auto t0 = Begin(url, {}, false);
        const auto deadline = t0 + kPictureTimeout;
        while (!Shown() && SteadyClock::now() < deadline)
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        return WaitForPicture(t0, url);
    }

    void Stop() { libvlc_media_player_stop(player_); }

    // The same start through a media list player, as the player's media layer plays its items;
    // the list is emptied again afterwards.
    Ms ListStart(const std::string& url)
    {
        const auto t0 = Arm();
        libvlc_media_t* media = libvlc_media_new_location(vlc_, url.c_str());
        libvlc_media_list_lock(list_);
        libvlc_media_list_add_media(list_, media);
        libvlc_media_list_unlock(list_);
        libvlc_media_list_player_play_item(listPlayer_, media);
        libvlc_media_release(media);
        const Ms took = WaitForPicture(t0, url);
        libvlc_media_list_player_stop(listPlayer_);
        libvlc_media_list_lock(list_);
        while (libvlc_media_list_count(list_) > 0)
            libvlc_media_list_remove_index(list_, 0);
        libvlc_media_list_unlock(list_);
        return took;
    }

private:
    // Starts a media of url; returns the time the start began.
    SteadyClock::time_point Begin(const std::string& url, const std::vector<std::string>& options, bool stopFirst)
    {
        const auto t0 = Arm();
        if (stopFirst)
            libvlc_media_player_stop(player_);
        libvlc_media_t* media = libvlc_media_new_location(vlc_, url.c_str());
        for (const std::string& option : options)
            libvlc_media_add_option(media, option.c_str());
        libvlc_media_player_set_media(player_, media);
        libvlc_media_release(media);
        libvlc_media_player_play(player_);
        return t0;
    }

    // Forgets the last picture; returns the moment from which the next one is timed.
    SteadyClock::time_point Arm()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shown_ = false;
        return SteadyClock::now();
    }

    bool Shown()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return shown_;
    }

    Ms WaitForPicture(SteadyClock::time_point t0, const std::string& url)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        Require(wake_.wait_for(lock, kPictureTimeout, [this] { return shown_; }), "bare libVLC shows no picture of " + url);
        return Ms(shownAt_ - t0);
    }

    static void OnVout(const libvlc_event_t* event, void* self)
    {
        auto* bare = static_cast<BarePath*>(self);
        if (event->u.media_player_vout.new_count < 1)
            return;
        std::lock_guard<std::mutex> lock(bare->mutex_);
        if (!bare->shown_) {
            bare->shown_ = true;
            bare->shownAt_ = SteadyClock::now();
        }
        bare->wake_.notify_all();
    }

    QWidget window_;
    libvlc_instance_t* vlc_ = nullptr;
    libvlc_media_player_t* player_ = nullptr;
    libvlc_media_list_t* list_ = nullptr;
    libvlc_media_list_player_t* listPlayer_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool shown_ = false;
    SteadyClock::time_point shownAt_;
};

double Median(std::vector<Ms> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2].count() : (values[n / 2 - 1].count() + values[n / 2].count()) / 2;
}

void PrintRow(const char* name, const std::vector<Ms>& values)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::printf("  %-44s median %7.1f ms  (%.1f to %.1f)\n", name, Median(values), low->count(), high->count());
}

void PrintRatio(const char* what, const std::vector<Ms>& player, const std::vector<Ms>& bare)
{
    const double ratio = Median(player) / Median(bare);
    std::printf("  %-44s %.2f  %s\n", what, ratio, ratio <= 1.3 ? "(within 1.3)" : "(ABOVE 1.3)");
}

} // namespace
} // namespace lodgeview

int main(int argc, char** argv)
{
    using namespace lodgeview;
    SetLongRunHeapPolicy(); // the allocator as the player sets it; both sides run under it
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, ReadInteger<int>(argv[1], kStrtolSyntax).value_or(0)) : 11;

    try {
        test::SampleVodServer server;
        PlayerPath player(server, LODGEVIEW_BIN_DIR);
        BarePath bare;
        RunUntil([] { return false; }, std::chrono::milliseconds(500)); // windows mapped

        std::vector<Ms> playerStart, startHandler, playerSeek, seekHandler, bareStart, bareSeek, bareRestart, bareStartOptions,
            notice, layerStart, listStart, bareSpinning;
        CurlHttpClient http;
        const ServiceClient client({"127.0.0.1", server.portSuffix()}, http);
        std::string movieUrl, seekUrl;
        // The player's turn: start, seek, stop, and its media layer's start alone.
        auto playerTurn = [&] {
            playerStart.push_back(player.Start());
            startHandler.push_back(player.StartHandler());
            playerSeek.push_back(player.Seek());
            seekHandler.push_back(player.SeekHandler());
            // The address the seek asked for: the movie's with "&POS=".
            const auto entries = server.server().Log().Entries();
            const auto seekStream = std::find_if(entries.rbegin(), entries.rend(), [](const auto& e) {
                return e.path.rfind("/media/", 0) == 0 && e.target.find("&POS=") != std::string::npos;
            });
            Require(seekStream != entries.rend(), "the seek asked for no stream");
            seekUrl = server.Url(seekStream->target);
            movieUrl = player.MovieUrl();
            player.StopAndSettle();
            layerStart.push_back(player.LayerStart(movieUrl));
        };
        // The bare program's turn: the same addresses (the seek's from the player's last turn).
        auto bareTurn = [&] {
            bareStart.push_back(bare.Start(movieUrl));
            bare.Stop();
            bareSeek.push_back(bare.Start(seekUrl));
            bareRestart.push_back(bare.Start(seekUrl, {}, true));
            bare.Stop();
            bareStartOptions.push_back(bare.Start(movieUrl, player.ItemOptions()));
            bare.Stop();
            bareSpinning.push_back(bare.StartSpinning(movieUrl));
            bare.Stop();
            listStart.push_back(bare.ListStart(movieUrl));
            const auto t0 = SteadyClock::now();
            Require(client.MediaNotice("IF-VLC-07", "").Succeeded(), "IF-VLC-07 failed");
            notice.push_back(Ms(SteadyClock::now() - t0));
        };
        // Each turn begins after the same quiet, in which libVLC's threads of the last stops end
        // and the media players that the player's stops retired are torn down (half a second
        // after each stop). The two sides take turns at going first: a libVLC instance's start
        // right after the other instance's work is slower than one after its own (its media
        // layer alone, started in the player's place, took 195 ms against the bare start's 172).
        auto afterQuiet = [](const std::function<void()>& turn) {
            RunUntil([] { return false; }, std::chrono::milliseconds(1500));
            turn();
        };
        for (int i = 0; i < runs; ++i) {
            if (i % 2 == 0) {
                afterQuiet(playerTurn);
                afterQuiet(bareTurn);
            } else {
                afterQuiet(bareTurn);
                afterQuiet(playerTurn);
            }
            std::fprintf(stderr, "run %d/%d: player %.0f / seek %.0f ms, bare %.0f / seek %.0f ms\n", i + 1, runs,
                         playerStart.back().count(), playerSeek.back().count(), bareStart.back().count(),
                         bareSeek.back().count());
        }

        std::printf("Play start and seek on loopback, %d runs each, alternating (medians):\n", runs);
        std::printf("play start (status text, or new media, to the first picture)\n");
        PrintRow("player: command channel, session, libVLC layer", playerStart);
        PrintRow("bare libVLC", bareStart);
        PrintRow("bare libVLC with the player's item options", bareStartOptions);
        PrintRatio("ratio player / bare", playerStart, bareStart);
        std::printf("seek (Next press, or new media at &POS=, to the first picture there)\n");
        PrintRow("player: panel Next, IF-VLC-07, restart at POS", playerSeek);
        PrintRow("bare libVLC, from stopped", bareSeek);
        PrintRatio("ratio player / bare", playerSeek, bareSeek);
        std::printf("where the time goes\n");
        PrintRow("player: status text to the movie's item started", startHandler);
        PrintRow("player's media layer alone: add, play item", layerStart);
        PrintRow("bare libVLC through a media list player", listStart);
        PrintRow("player: the Next handler alone", seekHandler);
        PrintRow("IF-VLC-07 exchange alone", notice);
        PrintRow("bare libVLC, stopping the playing stream first", bareRestart);
        PrintRow("bare libVLC, its thread spinning the event loop", bareSpinning);
        // Read by scripts/bench_report.sh.
        std::printf("summary start_ms=%.1f bare_start_ms=%.1f seek_ms=%.1f bare_seek_ms=%.1f runs=%d\n", Median(playerStart),
                    Median(bareStart), Median(playerSeek), Median(bareSeek), runs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_playstart: %s\n", e.what());
        return 1;
    }
    return 0;
}
