// The media control panel's logic against the fake media player, the fake clock and the
// substitute VOD server: time texts, seek fractions, the server-approved seeks and their
// failures, rates, the buttons' preconditions, ratio, volume, the position poll, and the Stop
// report that goes out from the panel's worker.
#include "player/mediacontrol/MediaControl.h"

#include "PollUntil.h"
#include "SampleVodServer.h"
#include "SpinEventLoop.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeMediaControlView.h"
#include "fakes/FakeMediaPlayer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace lodgeview {
namespace {

using namespace std::chrono_literals;
using test::FakeClock;
using test::FakeMediaPlayer;
using test::PollUntil;
using FakeView = test::FakeMediaControlView;

// Seconds are rounded half to even: 3,723.5 s gives 01:02:04, 3,722.5 s gives 01:02:02, and
// 3,722.501 s gives 01:02:03. Hours may exceed two digits, and single-digit fields parse.
TEST(TimeText, ConvertsBothWays)
{
    const struct {
        const char* text;
        std::int64_t ms;
    } toMs[] = {{"01:02:03", 3723000}, {"00:00:00", 0}, {"100:00:00", 360000000}, {"1:2:3", 3723000}};
    for (const auto& c : toMs)
        EXPECT_EQ(TimeTextToMs(c.text), c.ms) << c.text;

    const struct {
        std::int64_t ms;
        const char* text;
    } toText[] = {{3723500, "01:02:04"},    {3722500, "01:02:02"},    {3722501, "01:02:03"}, {0, "00:00:00"},
                  {360000000, "100:00:00"}, {359999500, "100:00:00"}, {3599499, "00:59:59"}};
    for (const auto& c : toText)
        EXPECT_EQ(MsToTimeText(c.ms), c.text) << c.ms;
}

// Missing fields, empty fields, letters, trailing characters and an hour count too large for the
// range all throw. The message is the input in brackets followed by the fixed text.
TEST(TimeText, MalformedTextRaisesTheConversionError)
{
    for (const char* bad : {"12:34", "", "aa:bb:cc", "01::03", "01:02:3x", "99999999999:00:00"}) {
        try {
            TimeTextToMs(bad);
            // Reached only if the conversion did not throw.
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "[" + std::string(bad) + "]입력된 형식을 변환할 수 없습니다.");
        }
    }
}

// 15 significant digits with trailing zeros removed, so 2/3 rounds up to ...667. Values below
// 0.00001 switch to an exponent with a capital E, as in 4.5E-6, while 0.00001 itself stays fixed.
TEST(SeekFraction, FifteenDigitsWithoutTrailingZerosAndExponentBelowOneHundredThousandth)
{
    const struct {
        double fraction;
        const char* text;
    } cases[] = {{0, "0"},           {0.25, "0.25"}, {1.0 / 3, "0.333333333333333"}, {2.0 / 3, "0.666666666666667"}, {1, "1"},
                 {4.5e-6, "4.5E-6"}, {1e-7, "1E-7"}, {0.00001, "0.00001"},           {0.000123, "0.000123"}};
    for (const auto& c : cases)
        EXPECT_EQ(SeekFraction(c.fraction), c.text) << c.fraction;
}

// The user-interface thread's client, with the limits the program gives it; notes what it
// fetched and whether the panel was Busy then.
struct RecordingHttp final : HttpClient {
    // Records the URL and the panel's Busy flag as they were when the request started, then
    // performs the real request.
    std::string Get(const std::string& url) override
    {
        urls.push_back(url);
        // Null until the fixture wires the panel in, which reads as not busy.
        busy.push_back(control && control->Busy);
        return real.Get(url);
    }
    CurlHttpClient real{kUserInterfaceLimits};
    const MediaControl* control = nullptr;
    std::vector<std::string> urls;
    std::vector<bool> busy;
};

class MediaControlTest : public ::testing::Test {
protected:
    // The panel gets references to the fixture's members. Those are declared before control, so
    // they outlive it.
    MediaControlTest()
    {
        dm.ServerHost = "127.0.0.1";
        dm.PortSuffix = server.portSuffix();
        dm.PlayerOptions = {":http-caching=4000", ":vout-filter=deinterlace"};
        playback.LastMovieUrl = server.Url("/media/movie.ts?ID_MOVIE=M1001");
        control = std::make_unique<MediaControl>(dm, playback, vlc, clock, http);
        control->SetView(&view);
        // Set only after the panel exists, so that Get can read its Busy flag.
        http.control = control.get();
    }

    // The movie plays, 100 minutes long; the panel's buttons work.
    void PlayMovie(const std::string& at = "00:00:00")
    {
        // The logo option lets the seek tests check that a restart keeps the movie's options.
        playback.LastMovieOptions = {":http-caching=4000", ":logo-file=logo/a.png,5000,255"};
        movieId = vlc.Add(playback.LastMovieUrl, playback.LastMovieOptions);
        vlc.PlayItem(movieId);
        // Without MovieActive the playback verbs are inert.
        control->MovieActive = true;
        // 100 minutes, 6,000,000 ms, the length behind the 5 % steps of 300,000 ms.
        control->SetTotalTime("01:40:00");
        control->SetPlayTime(at);
    }
    std::size_t Sent(const std::string& command)
    {
        std::size_t n = 0;
        for (const auto& entry : server.server().Log().Entries())
            n += entry.command == command;
        return n;
    }
    void Fault(const std::string& text) { server.server().SetFault(devserver::ParseFault(text)); }
    // The worker's polls and reports done, and their results handed to this thread.
    void Settle()
    {
        // Waits for the worker to finish its polls and reports, then delivers the results it
        // posted to this thread.
        EXPECT_TRUE(test::SpinUntil([&] { return control->PendingReports() == 0; }));
        QCoreApplication::sendPostedEvents();
    }

    test::SampleVodServer server;
    TDM dm;
    PlaybackState playback{dm};
    FakeMediaPlayer vlc;
    FakeClock clock;
    RecordingHttp http;
    FakeView view;
    // Declared last, so it is destroyed first, while the server, player, clock, client and view
    // still exist.
    std::unique_ptr<MediaControl> control;
    int movieId = 0;
};

// Each case starts at 00:16:40, which is 1,000,000 ms of 6,000,000. A jump moves by 5 %, or
// 300,000 ms, giving 1,300,000 or 700,000. POS is the target over the length, so 1,300,000 /
// 6,000,000 gives 0.216666666666667. While playing, a target beyond the end is clamped to one
// millisecond before it (5,999,999), and a target below zero to 0. Only the slider release adds
// the terminal's MAC to the restarted URL.
TEST_F(MediaControlTest, SeeksRestartTheMovieAtTheTargetAfterTheServerAgrees)
{
    const std::string mac = GetMacText();
    const struct {
        const char* name;
        std::function<void(MediaControl&)> act;
        std::int64_t target;
        std::string suffix;
    } cases[] = {
        {"Next", [](MediaControl& c) { c.Jump(MediaControl::JumpDirection::Forward); }, 1300000, "&POS=0.216666666666667"},
        {"Back", [](MediaControl& c) { c.Jump(MediaControl::JumpDirection::Back); }, 700000, "&POS=0.116666666666667"},
        {"SeekTo", [](MediaControl& c) { c.SeekTo(1500000); }, 1500000, "&POS=0.25"},
        {"SeekTo beyond the end", [](MediaControl& c) { c.SeekTo(9999999); }, 5999999, "&POS=0.999999833333333"},
        {"SeekTo before the start", [](MediaControl& c) { c.SeekTo(-5); }, 0, "&POS=0"},
        // The release point decides, not the thumb: a quarter of the slider's width.
        {"slider release", [](MediaControl& c) { c.BeginScrub(), c.EndScrub(75.0 / 300); }, 1500000, "&POS=0.25&MAC=" + mac},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayMovie("00:16:40");
        // Baselines, so each case checks only what its own action sent or stopped.
        const std::size_t asked = Sent("IF-VLC-07");
        const int stops = vlc.stops;
        c.act(*control);
        EXPECT_EQ(control->GetPosition(), c.target);
        EXPECT_EQ(view.seekPosition, c.target);
        EXPECT_EQ(Sent("IF-VLC-07"), asked + 1);
        // The approval request carries an empty PARAM, whatever the target.
        EXPECT_EQ(http.urls.back(), server.Url("/ZUVU_SCS/pcs.do?V=01&C=20&CMD=IF-VLC-07&PARAM="));
        EXPECT_TRUE(http.busy.back()) << "Busy while the server is asked";
        EXPECT_FALSE(control->Busy);
        EXPECT_GT(vlc.stops, stops);
        // The old item is cleared before the restart, so exactly one item remains: the movie with
        // POS appended.
        ASSERT_EQ(vlc.items.size(), 1u);
        EXPECT_EQ(vlc.items[0].uri, playback.LastMovieUrl + c.suffix);
        EXPECT_EQ(vlc.items[0].options, playback.LastMovieOptions) << "the restarted movie keeps its options, logo list included";
        EXPECT_EQ(vlc.CurrentItem(), vlc.items[0].id);
        // Empties the playlist so the next case's PlayMovie adds its item at index 0 again.
        vlc.ClearItems();
    }
}

// 01:38:20 is 5,900,000 ms; adding 300,000 passes 6,000,000, so Next goes to the end, sent as
// POS=1. Back at 00:04:59 (299,000 ms) would go below zero. It leaves the position, the server and
// the player as they were.
TEST_F(MediaControlTest, NextNearTheEndSeeksToTheEndAndBackNearTheStartDoesNothing)
{
    PlayMovie("01:38:20"); // 5 900 000 ms
    control->Jump(MediaControl::JumpDirection::Forward);
    EXPECT_EQ(vlc.items.back().uri, playback.LastMovieUrl + "&POS=1");

    control->SetPlayTime("00:04:59"); // under 5 %
    const std::size_t asked = Sent("IF-VLC-07");
    const int current = vlc.CurrentItem();
    control->Jump(MediaControl::JumpDirection::Back);
    EXPECT_EQ(control->GetPosition(), 299000);
    EXPECT_EQ(Sent("IF-VLC-07"), asked);
    EXPECT_EQ(vlc.CurrentItem(), current);
}

// While paused, the position moves but nothing is asked of the server: 1,000,000 + 300,000, then
// minus 300,000 twice. A paused SeekTo clamps to 6,000,000 itself, not to 5,999,999.
TEST_F(MediaControlTest, WhilePausedSeeksOnlyMoveTheSlider)
{
    PlayMovie("00:16:40");
    vlc.TogglePause();
    control->Jump(MediaControl::JumpDirection::Forward);
    EXPECT_EQ(control->GetPosition(), 1300000);
    control->Jump(MediaControl::JumpDirection::Back);
    control->Jump(MediaControl::JumpDirection::Back);
    EXPECT_EQ(control->GetPosition(), 700000);
    control->SeekTo(9999999);
    EXPECT_EQ(control->GetPosition(), 6000000) << "paused: clamped to the end itself";
    // No BeginScrub precedes this release, and the position stays at 6,000,000.
    control->EndScrub(10.0 / 300);
    EXPECT_EQ(control->GetPosition(), 6000000);
    EXPECT_EQ(Sent("IF-VLC-07"), 0u);
    EXPECT_EQ(vlc.CurrentItem(), movieId);
    EXPECT_EQ(vlc.state, kInputPaused);
}

// The seek's approval holds the window: a server that does not answer costs the guest the
// user-interface limit, and the stream stays as it is.
TEST_F(MediaControlTest, ASeekTheServerDoesNotAnswerHoldsTheWindowBriefly)
{
    PlayMovie("00:16:40");
    Fault("delay,ms=8000,match=IF-VLC-07");
    const int current = vlc.CurrentItem();
    const auto begin = std::chrono::steady_clock::now();
    control->Jump(MediaControl::JumpDirection::Forward);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, kUserInterfaceLimits.total + 500ms);
    EXPECT_EQ(vlc.CurrentItem(), current);
    EXPECT_FALSE(control->Busy);
}

// Refusal, unreadable XML or base64, and an HTTP error all end the same way: the slider keeps the
// new position, the player is neither stopped nor restarted, and the guest sees no message.
TEST_F(MediaControlTest, ARefusedOrUnreadableSeekLeavesTheStreamAlone)
{
    for (const char* fault : {"no-success,match=IF-VLC-07", "broken-xml,match=IF-VLC-07", "broken-base64,match=IF-VLC-07",
                              "http-error,match=IF-VLC-07"}) {
        SCOPED_TRACE(fault);
        // Faults accumulate on the server, so each case clears the previous one before adding its
        // own.
        server.server().ClearFaults();
        Fault(fault);
        vlc.ClearItems();
        PlayMovie("00:16:40");
        const int stops = vlc.stops;
        control->Jump(MediaControl::JumpDirection::Forward);
        EXPECT_EQ(control->GetPosition(), 1300000) << "the slider has moved";
        EXPECT_EQ(vlc.stops, stops);
        EXPECT_EQ(vlc.CurrentItem(), movieId);
        EXPECT_EQ(vlc.items.size(), 1u);
        EXPECT_FALSE(control->Busy);
        EXPECT_TRUE(view.messages.empty());
    }
}

// The player throws on Add, the step after the stop and clear of a restart. The panel must catch
// it and still reset Busy.
TEST_F(MediaControlTest, APlayerFailureDuringASeekEndsItQuietlyAndClearsBusy)
{
    struct FailingAdd final : FakeMediaPlayer {
        int Add(const std::string&, const std::vector<std::string>&) override { throw MediaPlayerError("add failed"); }
    } failing;
    // The item is seeded directly because this player's Add throws.
    failing.items.push_back({1, playback.LastMovieUrl, {}});
    failing.PlayItem(1);
    // A second panel over the failing player; it shares the fixture's data, clock and client.
    MediaControl panel(dm, playback, failing, clock, http);
    panel.SetView(&view);
    panel.SetTotalTime("01:40:00");
    EXPECT_NO_THROW(panel.SeekTo(600000));
    EXPECT_FALSE(panel.Busy);
    // Stop and clear already ran, so the player is left empty, not on the old movie.
    EXPECT_EQ(failing.state, kInputNone) << "stopped and cleared before the failing step";
    EXPECT_TRUE(failing.items.empty());
}

// While the slider is pressed, 3 s of ticks send no position poll. A release with no point (the
// right button) seeks nothing but lets the next tick poll again.
TEST_F(MediaControlTest, TheSliderPressHoldsThePollUntilAnyRelease)
{
    PlayMovie();
    control->BeginScrub();
    clock.Advance(3s);
    EXPECT_EQ(Sent("IF-VLC-30"), 0u);
    control->EndScrub(std::nullopt); // the right button: no seek
    EXPECT_EQ(Sent("IF-VLC-07"), 0u);
    clock.Advance(1s);
    Settle();
    EXPECT_EQ(Sent("IF-VLC-30"), 1u) << "the poll runs again after a release that seeks nothing";
}

// The rate starts at 1 and halves to at least 0.25 or doubles to at most 4. A press at a limit
// changes nothing and shows no message: three Slower presses give two messages and five Faster
// presses give four, six in all.
TEST_F(MediaControlTest, SlowAndFastHalveAndDoubleTheRateWithinTheirLimits)
{
    PlayMovie();
    for (int i = 0; i < 3; ++i)
        control->ChangeRate(MediaControl::RateChange::Slower);
    EXPECT_EQ(vlc.rate, 0.25);
    for (int i = 0; i < 5; ++i)
        control->ChangeRate(MediaControl::RateChange::Faster);
    EXPECT_EQ(vlc.rate, 4.0);
    std::vector<std::string> texts;
    for (const auto& [inBody, text] : view.messages) {
        EXPECT_TRUE(inBody);
        texts.push_back(text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"[0.5 배속]", "[0.25 배속]", "[0.5 배속]", "[1 배속]", "[2 배속]", "[4 배속]"}));

    // In full screen the message goes over the video, not into the body, marked by false in the
    // pair.
    control->FullScreen = true;
    control->ChangeRate(MediaControl::RateChange::Slower);
    EXPECT_EQ(view.messages.back(), std::make_pair(false, std::string("[2 배속]"))) << "over the full-screen video";
}

// The second message restarts the 3 s timer. At 4.9 s it still shows; at 5.0 s, 3 s after the
// second, it is hidden.
TEST_F(MediaControlTest, AMessageShowsForThreeSecondsAfterTheLastOne)
{
    control->ShowVideoMessage("first");
    clock.Advance(2s);
    control->ShowVideoMessage("second");
    clock.Advance(2900ms);
    EXPECT_TRUE(view.showing);
    EXPECT_EQ(view.messages.back().second, "[second]");
    clock.Advance(100ms);
    EXPECT_FALSE(view.showing);
}

// Every playback verb is inert both with the advertisement active and with an empty playlist.
// Position, rate, stops, messages, reports and server requests all stay untouched.
TEST_F(MediaControlTest, PlaybackButtonsAreInertWithoutTheMovieOrWithoutItems)
{
    const auto pressAll = [&] {
        control->PlayPause();
        control->Stop();
        control->Jump(MediaControl::JumpDirection::Back);
        control->Jump(MediaControl::JumpDirection::Forward);
        control->ChangeRate(MediaControl::RateChange::Slower);
        control->ChangeRate(MediaControl::RateChange::Faster);
    };
    PlayMovie("00:16:40");
    control->MovieActive = false; // the advertisement plays
    pressAll();
    vlc.items.clear(); // playing, but the playlist is empty
    control->MovieActive = true;
    pressAll();
    EXPECT_EQ(vlc.state, kInputPlaying);
    EXPECT_EQ(vlc.rate, 1.0);
    EXPECT_EQ(vlc.stops, 0);
    EXPECT_EQ(control->GetPosition(), 1000000);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(control->PendingReports(), 0u);
    EXPECT_EQ(Sent("IF-VLC-07") + Sent("IF-VLC-04"), 0u);
}

// The lock blocks only the four navigation verbs; PlayPause still pauses.
TEST_F(MediaControlTest, NavigationLockedStopsBackNextSlowAndFastOnly)
{
    PlayMovie("00:16:40");
    control->NavigationLocked = true;
    control->Jump(MediaControl::JumpDirection::Back);
    control->Jump(MediaControl::JumpDirection::Forward);
    control->ChangeRate(MediaControl::RateChange::Slower);
    control->ChangeRate(MediaControl::RateChange::Faster);
    EXPECT_EQ(control->GetPosition(), 1000000);
    EXPECT_EQ(vlc.rate, 1.0);
    EXPECT_TRUE(view.messages.empty());
    control->PlayPause();
    EXPECT_EQ(vlc.state, kInputPaused);
}

// showsPause is true while the movie plays, since the button then offers a pause. SetPlayState
// sets the player to the given state rather than toggling: repeating the paused state keeps it
// paused. The none state only updates the picture.
TEST_F(MediaControlTest, PlayPauseAndSetPlayStateKeepThePictureWithThePlayer)
{
    PlayMovie();
    control->PlayPause();
    EXPECT_EQ(vlc.state, kInputPaused);
    EXPECT_FALSE(view.showsPause);
    control->PlayPause();
    EXPECT_EQ(vlc.state, kInputPlaying);
    EXPECT_TRUE(view.showsPause);

    control->SetPlayState(4);
    EXPECT_EQ(vlc.state, kInputPaused);
    EXPECT_FALSE(view.showsPause);
    control->SetPlayState(4);
    EXPECT_EQ(vlc.state, kInputPaused) << "a paused movie stays paused";
    control->SetPlayState(3);
    EXPECT_EQ(vlc.state, kInputPlaying);
    EXPECT_TRUE(view.showsPause);
    control->SetPlayState(0);
    EXPECT_FALSE(view.showsPause);

    // With the player stopped but an item present, PlayPause updates the picture to playing while
    // the player stays in the none state.
    vlc.Stop(); // as a start does just before its movie's item plays
    control->PlayPause();
    EXPECT_TRUE(view.showsPause);
    EXPECT_EQ(vlc.state, kInputNone);
}

// The Stop report is delayed 1.5 s on the server, yet Stop returns within 500 ms with the player
// stopped and emptied. The report reaches the server later, never through the user-interface
// client.
TEST_F(MediaControlTest, StopReportGoesOutFromTheWorkerWithoutHoldingTheUserInterface)
{
    Fault("delay,ms=1500,match=IF-VLC-04");
    PlayMovie();
    view.showsPause = true;
    const auto begin = std::chrono::steady_clock::now();
    control->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 500ms) << "the delayed report is not awaited";
    EXPECT_EQ(vlc.state, kInputNone);
    EXPECT_TRUE(vlc.items.empty());
    EXPECT_FALSE(view.showsPause);
    ASSERT_TRUE(PollUntil([&] { return Sent("IF-VLC-04") == 1; }));
    EXPECT_TRUE(PollUntil([&] { return control->PendingReports() == 0; }));
    const auto entries = server.server().Log().Entries();
    EXPECT_EQ(entries.back().target, "/ZUVU_SCS/pcs.do?V=01&C=20&CMD=IF-VLC-04&PARAM=");
    for (const std::string& url : http.urls)
        EXPECT_EQ(url.find("IF-VLC-04"), std::string::npos) << "sent on the user-interface thread";

    // A second Stop with nothing playing queues no report.
    control->Stop(); // nothing plays: no second report
    EXPECT_EQ(control->PendingReports(), 0u);
}

// The fault is consumed once the request arrives, which proves the report is in flight. Destroying
// the panel must then abort it within 1.5 s rather than wait the 5 s delay.
TEST_F(MediaControlTest, DestructionAbortsAReportInFlight)
{
    Fault("delay,ms=5000,match=IF-VLC-04,count=1");
    PlayMovie();
    control->Stop();
    ASSERT_TRUE(PollUntil([&] { return server.server().ActiveFaults().empty(); })) << "the request reached the server";
    ASSERT_EQ(control->PendingReports(), 1u);
    const auto begin = std::chrono::steady_clock::now();
    control.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 1500ms);
}

// Nothing applies while nothing plays, and the index does not advance. Playing, index 0 moves to 1
// ("4:3"); paused, it wraps back to 0 ("16:9"). An empty list with index -1 applies nothing.
TEST_F(MediaControlTest, RatioCyclesThroughTheListWhilePlayingOrPaused)
{
    dm.RatioList = {"16:9", "4:3"};
    playback.RatioIndex = 0;
    control->NextAspectRatio();
    EXPECT_EQ(vlc.aspectRatio, "") << "nothing plays";
    PlayMovie();
    control->NextAspectRatio();
    EXPECT_EQ(vlc.aspectRatio, "4:3");
    EXPECT_EQ(view.ratioHint, "4:3");
    vlc.TogglePause();
    control->NextAspectRatio();
    EXPECT_EQ(vlc.aspectRatio, "16:9");
    EXPECT_EQ(playback.RatioIndex, 0);

    dm.RatioList.clear();
    playback.RatioIndex = -1;
    vlc.aspectRatio.clear();
    control->NextAspectRatio();
    EXPECT_EQ(vlc.aspectRatio, "");
}

// The view starts at 200, and 250 is clamped to that same 200. The volume handler runs only on a
// change, so the player keeps its 100. -3 clamps to 0. After the player is set to 7 behind the
// panel's back, 0 is no change and is not applied.
TEST_F(MediaControlTest, VolumeIsClampedAndAppliedOnlyWhenItChanges)
{
    EXPECT_EQ(view.volume, 200);
    control->SetVolume(250);
    EXPECT_EQ(vlc.volume, 100) << "still 200: the handler does not run";
    control->SetVolume(150);
    EXPECT_EQ(vlc.volume, 150);
    EXPECT_EQ(view.volume, 150);
    control->SetVolume(-3);
    EXPECT_EQ(control->GetVolume(), 0);
    EXPECT_EQ(vlc.volume, 0);
    vlc.volume = 7;
    control->SetVolume(0);
    EXPECT_EQ(vlc.volume, 7);
    control->SetVolume(80);
    EXPECT_EQ(vlc.volume, 80);

    // Mute applies only while playing or paused. SetVolume refreshes the view's mute picture from
    // the player.
    control->ToggleMute();
    EXPECT_FALSE(vlc.muted) << "only while playing or paused";
    PlayMovie();
    control->ToggleMute();
    EXPECT_TRUE(vlc.muted);
    EXPECT_TRUE(view.muted);
    control->SetVolume(90);
    EXPECT_TRUE(view.muted) << "the volume handler shows the player's mute state";
    control->ToggleMute();
    EXPECT_FALSE(vlc.muted);
    EXPECT_FALSE(view.muted);
}

// A 30 s length gives a maximum of 30,000 and a page step of 300, a hundredth of it. A zero length
// gives a page step of at least 1 and pulls the position to 0. The elapsed text keeps what was set
// even when the position is clamped.
TEST_F(MediaControlTest, TotalAndPlayTimesSetTheSlider)
{
    control->SetTotalTime("00:00:30");
    EXPECT_EQ(view.seekMaximum, 30000);
    EXPECT_EQ(view.pageStep, 300);
    EXPECT_EQ(view.totalTime, "00:00:30");
    control->SetPlayTime("00:01:00");
    EXPECT_EQ(control->GetPosition(), 30000) << "clamped to the range";
    EXPECT_EQ(control->PlayTimeText(), "00:01:00");
    control->SetTotalTime("00:00:00");
    EXPECT_EQ(view.pageStep, 1);
    EXPECT_EQ(control->GetPosition(), 0);

    // Malformed texts throw before anything changes, so the earlier total and elapsed texts
    // remain.
    EXPECT_THROW(control->SetPlayTime("12:34"), std::invalid_argument);
    EXPECT_THROW(control->SetTotalTime("12:34"), std::invalid_argument);
    EXPECT_EQ(view.totalTime, "00:00:00");
    EXPECT_EQ(control->PlayTimeText(), "00:01:00");

    control->SetSeekEnabled(false);
    EXPECT_FALSE(control->SeekEnabled());
    EXPECT_FALSE(view.seekEnabled);
}

// Fetching the stream with POS=1 and this terminal's MAC sets the server's position for it to the
// end. The poll's answer of 1 × 6,000,000 ms then shows as 01:40:00.
TEST_F(MediaControlTest, ThePollSetsTheElapsedTimeFromTheServersPosition)
{
    const std::string mac = GetMacText();
    // The stream from the end, for this terminal: the server's position is 1 from now on.
    HttpGet(server.Url("/media/movie.ts?ID_MOVIE=M1001&POS=1&MAC=" + mac));
    PlayMovie();

    // A tick while Busy and a tick while paused both skip the poll.
    control->Busy = true;
    clock.Advance(1s);
    control->Busy = false;
    vlc.TogglePause();
    clock.Advance(1s);
    EXPECT_EQ(Sent("IF-VLC-30"), 0u) << "nothing while Busy or paused";

    vlc.TogglePause();
    clock.Advance(1s);
    Settle();
    ASSERT_EQ(Sent("IF-VLC-30"), 1u);
    // The poll identifies the terminal by its MAC.
    EXPECT_EQ(server.server().Log().Entries().back().record, mac);
    EXPECT_EQ(control->PlayTimeText(), "01:40:00");
    EXPECT_EQ(control->GetPosition(), 6000000);
    EXPECT_EQ(view.playTime, "01:40:00");
}

// Both the unknown-terminal answer and a broken reply are sent and then ignored; the elapsed time
// stays.
TEST_F(MediaControlTest, AnUnknownTerminalOrABrokenReplyLeavesTheElapsedTime)
{
    PlayMovie("00:16:40");
    clock.Advance(1s); // E301: this terminal started no stream
    Settle();
    Fault("broken-xml,match=IF-VLC-30");
    clock.Advance(1s);
    Settle();
    EXPECT_EQ(Sent("IF-VLC-30"), 2u);
    EXPECT_EQ(control->PlayTimeText(), "00:16:40");
}

// The poll comes every second: with a server that accepts and never answers, each would hold
// the user-interface thread for the client's whole time limit, one after another. It runs on
// the worker, one at a time.
TEST_F(MediaControlTest, APollNeverHoldsTheUserInterfaceAndOneRunsAtATime)
{
    const std::string mac = GetMacText();
    HttpGet(server.Url("/media/movie.ts?ID_MOVIE=M1001&POS=1&MAC=" + mac)); // the server's position: the end
    PlayMovie("00:16:40");
    Fault("delay,ms=1500,match=IF-VLC-30");
    const auto begin = std::chrono::steady_clock::now();
    clock.Advance(3s);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 500ms);
    EXPECT_EQ(control->PendingReports(), 1u) << "one poll at a time";
    Settle();
    EXPECT_EQ(Sent("IF-VLC-30"), 1u);
    EXPECT_EQ(control->PlayTimeText(), "01:40:00");
}

// An answer tells the position of what played when it was asked: once the position has started
// anew (a seek, Stop, the end, another movie) it is dropped, or the next movie would show the
// last one's elapsed time, and a preview's countdown would start from it.
TEST_F(MediaControlTest, ALateAnswerForWhatPlayedBeforeIsDropped)
{
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        std::string shown; // the elapsed time after the answer has come
    } cases[] = {
        {"seek", [&] { control->Jump(MediaControl::JumpDirection::Forward); }, "00:16:40"},
        {"stop", [&] { control->Stop(); }, "00:16:40"},
        {"end of playback",
         [&] {
             vlc.Stop();
             control->SetPlayState(kInputNone);
             control->SetPlayTime("00:00:00");
         },
         "00:00:00"},
        // As the session starts the next one: the elapsed time reset, then the new length.
        {"another movie",
         [&] {
             control->SetPlayTime("00:00:00");
             vlc.PlayItem(vlc.Add(server.Url("/media/movie.ts?ID_MOVIE=M1002"), {}));
             control->SetTotalTime("00:50:00");
         },
         "00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the server's position to the end before each case.
        HttpGet(server.Url("/media/movie.ts?ID_MOVIE=M1001&POS=1&MAC=" + GetMacText())); // the server's position: the end
        PlayMovie("00:16:40");
        Fault("delay,ms=500,match=IF-VLC-30");
        const std::size_t sent = Sent("IF-VLC-30");
        // One tick starts the poll, which is held 500 ms by the fault.
        clock.Advance(1s);
        ASSERT_EQ(control->PendingReports(), 1u);
        c.meanwhile();
        Settle();
        EXPECT_EQ(Sent("IF-VLC-30"), sent + 1);
        EXPECT_EQ(control->PlayTimeText(), c.shown);
        server.server().ClearFaults();
    }
    // The next poll is heard again.
    clock.Advance(1s);
    Settle();
    EXPECT_EQ(control->PlayTimeText(), "00:50:00");
}

// With the server stopped, a seek leaves the stream alone and a poll leaves the time alone. Stop
// still stops the player locally, and its failed report still finishes. Nothing throws and no
// message is shown.
TEST_F(MediaControlTest, WithTheServerGoneNothingChangesAndNothingIsThrown)
{
    PlayMovie("00:16:40");
    server.server().Stop();
    EXPECT_NO_THROW(control->Jump(MediaControl::JumpDirection::Forward));
    EXPECT_EQ(vlc.CurrentItem(), movieId);
    EXPECT_EQ(vlc.items.size(), 1u);
    EXPECT_NO_THROW(clock.Advance(1s));
    Settle();
    EXPECT_EQ(control->PlayTimeText(), "00:16:40");
    EXPECT_FALSE(control->Busy);
    EXPECT_NO_THROW(control->Stop());
    EXPECT_EQ(vlc.state, kInputNone);
    EXPECT_TRUE(PollUntil([&] { return control->PendingReports() == 0; }));
    EXPECT_TRUE(view.messages.empty());
}

// With an empty list the notice stays empty. Each 10 s tick shows the next entry as "[title]
// body", wrapping around.
TEST_F(MediaControlTest, NoticesRotateEveryTenSeconds)
{
    clock.Advance(10s);
    EXPECT_EQ(view.notice, "");
    dm.NoticeList = {{"공지", "하나"}, {"안내", "둘"}};
    clock.Advance(10s);
    EXPECT_EQ(view.notice, "[안내] 둘");
    clock.Advance(10s);
    EXPECT_EQ(view.notice, "[공지] 하나");
}

} // namespace
} // namespace lodgeview
