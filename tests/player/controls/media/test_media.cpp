// VlcMediaPlayer playing real clips from a loopback HTTP server: a 3 s advertisement (ad.ts) and
// a 6 s movie (movie.ts), generated at build time. libVLC runs silent and headless. What every
// MediaPlayer keeps is in test_media_contract.cpp; these are the libVLC layer's own cases.
#include "player/controls/media/VlcMediaPlayer.h"

#include "ClipServer.h"
#include "SpinEventLoop.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace lodgeview {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kHeadless = {"--aout=adummy", "--vout=dummy", "--quiet"};

using test::SpinUntil;

class VlcMediaPlayerTest : public ::testing::Test {
protected:
    std::string Url(const std::string& clip) const { return clips_.Url(clip); }
    // Waits until the player is in `state` with item `id`.
    bool WaitForItem(int id, int state, std::chrono::milliseconds timeout = 10s)
    {
        return SpinUntil([&] { return player_.CurrentItem() == id && player_.InputState() == state; }, timeout);
    }

    test::ClipServer clips_;
    VlcMediaPlayer player_{kHeadless};
};

TEST(VlcMediaPlayerStart, FailingLibVlcStartIsAnError)
{
    EXPECT_THROW(VlcMediaPlayer({"--no-such-option"}), MediaPlayerError);
    // Started on first use: the call that starts libVLC fails, each time it is asked.
    VlcMediaPlayer later({"--no-such-option"}, VlcMediaPlayer::Startup::OnFirstUse);
    EXPECT_FALSE(later.IsPlaying());
    EXPECT_THROW(later.StartLibVlc(), MediaPlayerError);
    EXPECT_THROW(later.Add("http://127.0.0.1:9/ad.ts", {}), MediaPlayerError);
    EXPECT_EQ(later.ItemCount(), 0);
}

TEST(VlcMediaPlayerStart, AspectRatioSetBeforeLibVlcStartsReachesIt)
{
    VlcMediaPlayer player(kHeadless, VlcMediaPlayer::Startup::OnFirstUse);
    player.SetAspectRatio("4:3");
    player.StartLibVlc();
    EXPECT_EQ(player.AspectRatio(), "4:3");
}

// The player adds the advertisement, then the movie, and asks for the movie.
TEST_F(VlcMediaPlayerTest, AdvertisementAddedBeforeTheMoviePlaysFirstEachWithItsOwnOptions)
{
    const int ad = player_.Add(Url("ad.ts"), {});
    const int movie = player_.Add(Url("movie.ts"), {":start-paused"});
    player_.PlayItem(movie);
    ASSERT_TRUE(WaitForItem(ad, kInputPlaying));
    // The movie follows by itself and, by its own option, starts paused.
    EXPECT_TRUE(WaitForItem(movie, kInputPaused));
}

// Each item reports once that it plays, and once that its video shows; a pause and its resume
// report nothing.
TEST_F(VlcMediaPlayerTest, ItemPlayingAndVideoShownNameTheAdvertisementThenTheMovie)
{
    std::vector<int> playing, shown;
    QObject listener;
    QObject::connect(&player_.events, &MediaPlayerEvents::ItemPlaying, &listener, [&](int id) { playing.push_back(id); });
    QObject::connect(&player_.events, &MediaPlayerEvents::VideoShown, &listener, [&](int id) { shown.push_back(id); });
    const int ad = player_.Add(Url("ad.ts"), {});
    const int movie = player_.Add(Url("movie.ts"), {});
    player_.PlayItem(movie);
    ASSERT_TRUE(WaitForItem(movie, kInputPlaying));
    player_.TogglePause();
    ASSERT_TRUE(WaitForItem(movie, kInputPaused));
    player_.TogglePause();
    ASSERT_TRUE(WaitForItem(movie, kInputPlaying));
    // Events still on their way arrive, then the stop's own.
    SpinUntil([] { return false; }, 300ms);
    player_.Stop();
    SpinUntil([] { return false; }, 300ms);
    EXPECT_EQ(playing, (std::vector<int>{ad, movie}));
    EXPECT_EQ(shown, (std::vector<int>{ad, movie}));
}

TEST_F(VlcMediaPlayerTest, PlayItemPlaysItemsNotStartedYetFirstAndStartedOnesDirectly)
{
    const int a = player_.Add(Url("ad.ts"), {});
    const int b = player_.Add(Url("movie.ts"), {});
    player_.PlayItem(b);
    EXPECT_EQ(player_.CurrentItem(), a);
    player_.PlayItem(b);
    EXPECT_EQ(player_.CurrentItem(), b);
    player_.PlayItem(a);
    EXPECT_EQ(player_.CurrentItem(), a);
    const int c = player_.Add(Url("movie.ts"), {});
    player_.PlayItem(c);
    EXPECT_EQ(player_.CurrentItem(), c);
    EXPECT_TRUE(WaitForItem(c, kInputPlaying));
}

TEST_F(VlcMediaPlayerTest, ItemThatFailsToOpenIsSkipped)
{
    player_.Add(Url("missing.ts"), {});
    player_.Add("http://127.0.0.1:1/refused.ts", {});
    const int movie = player_.Add(Url("movie.ts"), {});
    player_.PlayItem(movie);
    EXPECT_TRUE(WaitForItem(movie, kInputPlaying));
}

// The player's options mix both spellings, and may hold empty entries.
TEST_F(VlcMediaPlayerTest, OptionsReachTheItemWithOrWithoutLeadingColon)
{
    for (const char* startPaused : {":start-paused", "start-paused"}) {
        SCOPED_TRACE(startPaused);
        player_.ClearItems();
        const int movie = player_.Add(
            Url("movie.ts"), {":vout-filter=deinterlace", ":deinterlace-mode=linear", "http-caching=4000", "", startPaused});
        player_.PlayItem(movie);
        EXPECT_TRUE(WaitForItem(movie, kInputPaused));
    }
}

TEST_F(VlcMediaPlayerTest, RateIsSetAndRead)
{
    player_.PlayItem(player_.Add(Url("movie.ts"), {}));
    ASSERT_TRUE(SpinUntil([&] { return player_.InputState() == kInputPlaying; }));
    for (double rate : {2.0, 0.25, 4.0, 1.0}) {
        player_.SetRate(rate);
        EXPECT_EQ(player_.Rate(), rate);
    }
    for (double rate : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_THROW(player_.SetRate(rate), MediaPlayerError) << rate;
    EXPECT_EQ(player_.Rate(), 1.0);
}

TEST_F(VlcMediaPlayerTest, AspectRatioIsWidthColonHeightOrEmpty)
{
    for (const char* ratio : {"16:9", "4:3", "221:100", ""}) {
        player_.SetAspectRatio(ratio);
        EXPECT_EQ(player_.AspectRatio(), ratio);
    }
    player_.SetAspectRatio("4:3");
    for (const char* ratio : {"wide", "16:0", "0:9", "1.85:1", "16:9:1", " 16:9", "-4:3"}) {
        EXPECT_THROW(player_.SetAspectRatio(ratio), MediaPlayerError) << ratio;
        EXPECT_EQ(player_.AspectRatio(), "4:3") << ratio;
    }
}

TEST_F(VlcMediaPlayerTest, RatioAndRateCarryOverAStopOfAPlayingItem)
{
    // A stop hands the playing media player to a thread of its own and a fresh one goes on.
    player_.SetAspectRatio("4:3");
    const int movie = player_.Add(Url("movie.ts"), {});
    player_.PlayItem(movie);
    ASSERT_TRUE(SpinUntil([&] { return player_.InputState() == kInputPlaying; }));
    player_.SetRate(2.0);
    player_.Stop();
    EXPECT_EQ(player_.InputState(), kInputNone);
    EXPECT_EQ(player_.CurrentItem(), -1);
    EXPECT_EQ(player_.AspectRatio(), "4:3");
    EXPECT_EQ(player_.Rate(), 2.0);
    player_.PlayItem(movie);
    EXPECT_TRUE(WaitForItem(movie, kInputPlaying)) << "the item plays again on the fresh player";
}

TEST_F(VlcMediaPlayerTest, FullscreenMovesTheVideoToItsOwnWindowAndBack)
{
    QWidget* video = player_.VideoWidget();
    video->show();
    QWidget* surface = video->findChild<QWidget*>();
    ASSERT_NE(surface, nullptr);
    player_.PlayItem(player_.Add(Url("movie.ts"), {}));
    ASSERT_TRUE(SpinUntil([&] { return player_.InputState() == kInputPlaying; }));

    player_.ToggleFullscreen();
    EXPECT_TRUE(player_.Fullscreen());
    QWidget* window = surface->window();
    EXPECT_EQ(window->objectName(), VlcMediaPlayer::kFullscreenWindowName);
    EXPECT_TRUE(window->isFullScreen());
    EXPECT_TRUE(surface->isVisible());

    player_.ToggleFullscreen();
    EXPECT_FALSE(player_.Fullscreen());
    EXPECT_EQ(surface->parentWidget(), video);
    EXPECT_TRUE(surface->isVisible());
    EXPECT_FALSE(window->isVisible());

    // A double click on the video enters full screen; closing the window leaves it.
    QTest::mouseDClick(surface, Qt::LeftButton);
    EXPECT_TRUE(SpinUntil([&] { return player_.Fullscreen(); }));
    window->close();
    EXPECT_FALSE(player_.Fullscreen());
    EXPECT_EQ(surface->parentWidget(), video);
    EXPECT_EQ(player_.InputState(), kInputPlaying);
}

// libVLC must not draw into a window that is gone, wherever the video is shown.
TEST_F(VlcMediaPlayerTest, DestroyingTheVideoWidgetStopsPlayback)
{
    for (bool fullscreen : {false, true}) {
        SCOPED_TRACE(fullscreen ? "full screen" : "in the widget");
        VlcMediaPlayer player(kHeadless);
        const int movie = player.Add(Url("movie.ts"), {});
        player.PlayItem(movie);
        ASSERT_TRUE(SpinUntil([&] { return player.InputState() == kInputPlaying; }));
        if (fullscreen)
            player.ToggleFullscreen();

        delete player.VideoWidget();
        EXPECT_EQ(player.VideoWidget(), nullptr);
        EXPECT_EQ(player.InputState(), kInputNone);
        EXPECT_FALSE(player.Fullscreen());
        EXPECT_THROW(player.PlayItem(movie), MediaPlayerError);
        EXPECT_THROW(player.ToggleFullscreen(), MediaPlayerError);
        EXPECT_THROW(player.SetVisible(true), MediaPlayerError);
    }
}

} // namespace
} // namespace lodgeview
