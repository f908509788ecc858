// The contract of MediaPlayer.h as one table of cases, run against the tests' fake and against
// the libVLC layer (started at once or on first use) playing clips from a loopback HTTP server (a 3 s advertisement, a 6 s movie).
// libVLC reaches a state in its own time; every case waits for it with SpinUntil, which the fake
// passes at once, so both run the same steps.
#include "fakes/FakeMediaPlayer.h"
#include "player/controls/media/VlcMediaPlayer.h"

#include "ClipServer.h"
#include "SpinEventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>

namespace lodgeview {
namespace {

using namespace std::chrono_literals;
using test::SpinUntil;

struct Audio {
    int volume;
    bool mute;
    bool operator==(const Audio& o) const { return volume == o.volume && mute == o.mute; }
};

// A player kind gives the player, the address of a clip, the end of the current item (the fake
// is told; libVLC plays on until it comes) and the audio the player has really received.
class FakeKind {
public:
    static constexpr const char* kName = "Fake";
    MediaPlayer& Player() { return fake_; }
    std::string Clip(const std::string& name) const { return name; }
    void LetCurrentItemEnd() { fake_.FinishCurrent(); }
    std::optional<Audio> ReceivedAudio() const { return Audio{fake_.volume, fake_.muted}; }

private:
    test::FakeMediaPlayer fake_;
};

// The libVLC layer started at construction, and started by the first call that needs it, as the
// player program makes it: every case then begins before libVLC runs.
template <VlcMediaPlayer::Startup startup>
class VlcKind {
public:
    static constexpr const char* kName = startup == VlcMediaPlayer::Startup::Now ? "LibVlc" : "LibVlcOnFirstUse";
    MediaPlayer& Player() { return vlc_; }
    std::string Clip(const std::string& name) const { return clips_.Url(name); }
    void LetCurrentItemEnd()
    {
        const int item = vlc_.CurrentItem();
        SpinUntil([&] { return vlc_.CurrentItem() != item; });
    }
    std::optional<Audio> ReceivedAudio() const
    {
        const auto output = vlc_.AudioOutput();
        return output ? std::optional<Audio>(Audio{output->volume, output->mute}) : std::nullopt;
    }

private:
    test::ClipServer clips_;
    // Silent and headless; ALSA's null device rather than the dummy output, which keeps no
    // volume to read back.
    VlcMediaPlayer vlc_{{"--aout=alsa", "--alsa-audio-device=null", "--vout=dummy", "--quiet"}, startup};
};

template <typename Kind>
class MediaPlayerContract : public ::testing::Test {
protected:
    int Add(const std::string& clip) { return playerUnderTest.Add(kind.Clip(clip), {}); }
    bool WaitFor(int item, int state)
    {
        return SpinUntil([&] { return playerUnderTest.CurrentItem() == item && playerUnderTest.InputState() == state; });
    }
    bool AudioBecomes(const Audio& audio)
    {
        return SpinUntil([&] { return kind.ReceivedAudio() == audio; });
    }
    // Whether anything starts within half a second.
    bool Starts()
    {
        return SpinUntil([&] { return playerUnderTest.IsPlaying() || playerUnderTest.InputState() != kInputNone; }, 500ms);
    }
    void ExpectNothingPlays()
    {
        EXPECT_FALSE(playerUnderTest.IsPlaying());
        EXPECT_EQ(playerUnderTest.InputState(), kInputNone);
        EXPECT_EQ(playerUnderTest.CurrentItem(), -1);
    }

    Kind kind;
    MediaPlayer& playerUnderTest = kind.Player();
};

struct KindName {
    template <typename Kind>
    static std::string GetName(int)
    {
        return Kind::kName;
    }
};
using Kinds = ::testing::Types<FakeKind, VlcKind<VlcMediaPlayer::Startup::Now>, VlcKind<VlcMediaPlayer::Startup::OnFirstUse>>;
TYPED_TEST_SUITE(MediaPlayerContract, Kinds, KindName);

TYPED_TEST(MediaPlayerContract, OpeningPlayingAndPausedArePlayingUntilStop)
{
    MediaPlayer& player = this->playerUnderTest;
    this->ExpectNothingPlays();
    const int movie = this->Add("movie.ts");
    player.PlayItem(movie);
    EXPECT_TRUE(player.IsPlaying()) << "while opening";
    ASSERT_TRUE(this->WaitFor(movie, kInputPlaying));
    EXPECT_TRUE(player.IsPlaying());

    player.TogglePause();
    ASSERT_TRUE(this->WaitFor(movie, kInputPaused));
    EXPECT_TRUE(player.IsPlaying());
    player.TogglePause();
    ASSERT_TRUE(this->WaitFor(movie, kInputPlaying));
    player.TogglePause();
    ASSERT_TRUE(this->WaitFor(movie, kInputPaused));
    player.Play();
    ASSERT_TRUE(this->WaitFor(movie, kInputPlaying)) << "Play resumes";

    player.Stop();
    this->ExpectNothingPlays();
    EXPECT_EQ(player.ItemCount(), 1);
}

TYPED_TEST(MediaPlayerContract, TheEndOfTheLastItemEndsPlayback)
{
    const int ad = this->Add("ad.ts");
    this->playerUnderTest.PlayItem(ad);
    ASSERT_TRUE(this->WaitFor(ad, kInputPlaying));
    this->kind.LetCurrentItemEnd();
    this->ExpectNothingPlays();
    EXPECT_EQ(this->playerUnderTest.ItemCount(), 1);
}

// The player adds the advertisement, then the movie, and asks for the movie.
TYPED_TEST(MediaPlayerContract, ItemsAddedBeforeTheOneAskedForAndNotStartedPlayFirst)
{
    const int ad = this->Add("ad.ts");
    const int movie = this->Add("movie.ts");
    this->playerUnderTest.PlayItem(movie);
    EXPECT_EQ(this->playerUnderTest.CurrentItem(), ad);
    ASSERT_TRUE(this->WaitFor(ad, kInputPlaying));
    this->kind.LetCurrentItemEnd();
    EXPECT_TRUE(this->WaitFor(movie, kInputPlaying));
}

TYPED_TEST(MediaPlayerContract, PlayItemOfAnUnknownIdThrowsAndStartsNothing)
{
    const int ad = this->Add("ad.ts");
    for (const int id : {ad + 1, 0, -1})
        EXPECT_THROW(this->playerUnderTest.PlayItem(id), MediaPlayerError) << id;
    EXPECT_FALSE(this->Starts());
}

TYPED_TEST(MediaPlayerContract, StopKeepsTheItemsClearItemsStopsAndRemovesThemIdsAreNeverReused)
{
    MediaPlayer& player = this->playerUnderTest;
    const int a = this->Add("ad.ts");
    const int b = this->Add("movie.ts");
    EXPECT_NE(a, b);
    player.PlayItem(a);
    ASSERT_TRUE(this->WaitFor(a, kInputPlaying));
    player.Stop();
    EXPECT_EQ(player.ItemCount(), 2);
    player.PlayItem(b);
    ASSERT_TRUE(this->WaitFor(b, kInputPlaying));

    player.ClearItems();
    EXPECT_EQ(player.ItemCount(), 0);
    this->ExpectNothingPlays();
    EXPECT_THROW(player.PlayItem(a), MediaPlayerError);
    EXPECT_THROW(player.PlayItem(b), MediaPlayerError);

    const int c = this->Add("ad.ts");
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    player.PlayItem(c);
    EXPECT_TRUE(this->WaitFor(c, kInputPlaying));
}

TYPED_TEST(MediaPlayerContract, TogglePauseWithNothingPlayingDoesNothing)
{
    MediaPlayer& player = this->playerUnderTest;
    const int ad = this->Add("ad.ts");
    player.TogglePause();
    EXPECT_FALSE(this->Starts()) << "before the first start";

    player.PlayItem(ad);
    ASSERT_TRUE(this->WaitFor(ad, kInputPlaying));
    player.Stop();
    player.TogglePause();
    EXPECT_FALSE(this->Starts()) << "after Stop";

    player.PlayItem(ad);
    ASSERT_TRUE(this->WaitFor(ad, kInputPlaying));
    this->kind.LetCurrentItemEnd();
    player.TogglePause();
    EXPECT_FALSE(this->Starts()) << "after the end";
}

TYPED_TEST(MediaPlayerContract, VolumeIsZeroTo200AndVolumeAndMuteSurviveStop)
{
    MediaPlayer& player = this->playerUnderTest;
    // Set before anything plays; values out of range are refused and change nothing.
    player.SetVolume(150);
    player.ToggleMute();
    for (const int volume : {-1, 201, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        EXPECT_THROW(player.SetVolume(volume), MediaPlayerError) << volume;
    const int movie = this->Add("movie.ts");
    player.PlayItem(movie);
    ASSERT_TRUE(this->WaitFor(movie, kInputPlaying));
    EXPECT_TRUE(this->AudioBecomes({150, true}));

    player.Stop();
    EXPECT_TRUE(player.Mute());
    player.PlayItem(movie);
    ASSERT_TRUE(this->WaitFor(movie, kInputPlaying));
    EXPECT_TRUE(this->AudioBecomes({150, true})) << "kept across Stop";

    // Changed while stopped: the next start has them.
    player.Stop();
    player.SetVolume(200);
    player.ToggleMute();
    EXPECT_FALSE(player.Mute());
    player.PlayItem(movie);
    ASSERT_TRUE(this->WaitFor(movie, kInputPlaying));
    EXPECT_TRUE(this->AudioBecomes({200, false}));
    player.SetVolume(0);
    player.ToggleMute();
    EXPECT_TRUE(this->AudioBecomes({0, true})) << "while playing";
}

} // namespace
} // namespace lodgeview
