// The main window's modes against the fake media player and clock: the playback keys and when
// they are on, the panel that leaves the window for a full-screen video and comes back, where
// the detached panel shows, the wheel's volume and the menu column's collapse.
#include "player/mainwindow/WindowModes.h"

#include "fakes/FakeClock.h"
#include "fakes/FakeMediaControlView.h"
#include "fakes/FakeMediaPlayer.h"

#include <gtest/gtest.h>

namespace lodgeview {
namespace {

using namespace std::chrono_literals;

// Plain and keypad presses of the six keys map to a key. Control or Shift, and every other key,
// give nullopt.
TEST(PlaybackKeys, TheSixKeysWithoutModifiers)
{
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<PlaybackKey> expected;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, PlaybackKey::Enter},
        {Qt::Key_Enter, Qt::KeypadModifier, PlaybackKey::Enter},
        {Qt::Key_Space, Qt::NoModifier, PlaybackKey::Space},
        {Qt::Key_Left, Qt::NoModifier, PlaybackKey::Left},
        {Qt::Key_Right, Qt::KeypadModifier, PlaybackKey::Right},
        {Qt::Key_Up, Qt::NoModifier, PlaybackKey::Up},
        {Qt::Key_Down, Qt::NoModifier, PlaybackKey::Down},
        {Qt::Key_Left, Qt::ControlModifier, std::nullopt},
        {Qt::Key_Space, Qt::ShiftModifier, std::nullopt},
        {Qt::Key_Escape, Qt::NoModifier, std::nullopt},
        {Qt::Key_A, Qt::NoModifier, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaybackKeyOf(c.key, c.modifiers), c.expected) << c.key;
}

TEST(DetachedPanel, ShowsAtTheBottomOfTheWindowsMonitorWhenThePointerComesNear)
{
    // The monitors lie side by side, so the second begins at x 1920. The 54-pixel strip sits at
    // 1080 − 54 = 1026 on the first and 1024 − 54 = 970 on the second.
    const std::vector<QSize> twoMonitors{{1920, 1080}, {1280, 1024}};
    const struct {
        const char* name;
        int monitor;
        QPoint cursor;
        PanelSpot::Kind kind;
        QRect frame;
    } cases[] = {
        {"second monitor, pointer at its bottom", 1, {2000, 1000}, PanelSpot::Show, {1920, 970, 1280, 54}},
        {"second monitor, pointer on the strip's top row", 1, {3000, 970}, PanelSpot::Show, {1920, 970, 1280, 54}},
        {"second monitor, pointer above the strip", 1, {2000, 969}, PanelSpot::Hide, {}},
        {"second monitor, pointer low on the first", 1, {100, 1000}, PanelSpot::Keep, {}},
        {"first monitor", 0, {10, 1079}, PanelSpot::Show, {0, 1026, 1920, 54}},
        {"no such monitor", 2, {10, 1079}, PanelSpot::Keep, {}},
    };
    for (const auto& c : cases) {
        // The pointer shows the strip from y 970 down on the window's monitor and hides it at 969.
        // On another monitor, or with an index that does not exist, the strip is kept as it is.
        const PanelSpot spot = DetachedPanelSpot(twoMonitors, c.monitor, c.cursor, 54);
        EXPECT_EQ(spot.kind, c.kind) << c.name;
        if (c.kind == PanelSpot::Show) {
            EXPECT_EQ(spot.frame, c.frame) << c.name;
        }
    }
}

TEST(MenuColumn, CollapsingNarrowsTheWindowAndOpeningWidensIt)
{
    const struct {
        bool collapsed, maximised;
        int width;
        std::optional<int> newWidth, minimum;
    } cases[] = {
        {false, false, 1003, 658, 43 + 6 + 388},
        {true, false, 658, 1003, 881},
        {false, true, 1920, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Collapsing 1003 gives 658, 345 less, with a minimum of 43 + 6 + 388. Opening 658 gives
        // back 1003 with minimum 881. A maximised window gets neither a new width nor a minimum.
        const MenuColumnResize r = SplitterResize(c.collapsed, c.maximised, c.width, 43, 6);
        EXPECT_EQ(r.collapsed, !c.collapsed);
        EXPECT_EQ(r.width, c.newWidth) << c.width;
        EXPECT_EQ(r.minimumWidth, c.minimum) << c.width;
    }
}

// The window and the desktop: two monitors, the window on the second.
struct FakeModeView final : ModeView {
    bool PanelDocked() const override { return docked; }
    // Undocking hides the panel until the pointer asks for it; docking shows it again.
    void UndockPanel() override { docked = false, panelShown = false; }
    void DockPanel() override { docked = true, panelShown = true; }
    void ShowPanel(const QRect& frame) override { panelFrame = frame, panelShown = true; }
    void HidePanel() override { panelShown = false; }
    int PanelHeight() const override { return 54; }
    int WindowTop() const override { return top; }
    void SetWindowTop(int t) override { top = t; }
    bool WindowInFront() const override { return inFront; }
    QPoint CursorPos() const override { return cursor; }
    std::vector<QSize> MonitorSizes() const override { return {{1920, 1080}, {1280, 1024}}; }
    // The window is on the second monitor, index 1, whose strip frame is (1920, 970, 1280, 54).
    int WindowMonitor() const override { return 1; }

    bool docked = true, panelShown = true, inFront = true;
    // top 120 is the value SavedTop must record and the return from full screen must restore.
    int top = 120;
    // y 500 lies far above the second monitor's strip, which starts at 970.
    QPoint cursor{2500, 500};
    QRect panelFrame;
};

// Counts the panel's exchanges; the server never agrees, so a seek only moves the slider.
struct SilentServer final : HttpClient {
    // Counts each request and returns an empty body, which the panel never takes as agreement.
    std::string Get(const std::string&) override { return ++asked, ""; }
    int asked = 0;
};

class WindowModesTest : public ::testing::Test {
protected:
    WindowModesTest()
    {
        panel.SetView(&panelView);
        // Every test starts with a movie playing, an hour's total time and the movie marked
        // active.
        vlc.PlayItem(vlc.Add("http://127.0.0.1/movie", {}));
        panel.SetTotalTime("01:00:00");
        panel.MovieActive = true;
    }
    void Advance(std::chrono::milliseconds by) { clock.Advance(by); }

    test::FakeClock clock;
    test::FakeMediaPlayer vlc;
    test::FakeMediaControlView panelView;
    SilentServer http;
    TDM dm;
    PlaybackState playback{dm};
    MediaControl panel{dm, playback, vlc, clock, http};
    FakeModeView view;
    int statusTicks = 0;
    // Counts the status timer's ticks so tests can see whether the key timer restarts it.
    std::unique_ptr<ClockTimer> statusTimer = clock.NewTimer(3000ms, [this] { ++statusTicks; });
    // Declared last because it holds references to the player, panel, view, clock and status timer
    // above it.
    WindowModes modes{vlc, panel, view, clock, *statusTimer};
};

TEST_F(WindowModesTest, KeysAreOnWhileAMovieIsLoadedAndTheWindowOrFullScreenVideoIsInFront)
{
    const struct {
        int state;
        bool inFront, fullScreen, on;
    } cases[] = {
        {kInputPlaying, true, false, true},   {kInputPaused, true, false, true}, {kInputPlaying, false, true, true},
        {kInputPlaying, false, false, false}, {kInputNone, true, false, false},  {1, true, true, false},
    };
    // WindowShown starts the timer whose 100 ms ticks recompute HotkeysOn; each row advances one
    // tick.
    modes.WindowShown();
    for (const auto& c : cases) {
        vlc.state = c.state;
        view.inFront = c.inFront;
        panel.FullScreen = c.fullScreen;
        Advance(100ms);
        EXPECT_EQ(modes.HotkeysOn(), c.on) << c.state << c.inFront << c.fullScreen;
    }
}

TEST_F(WindowModesTest, TheKeyTimerKeepsTheStatusTimerOnWithoutRestartingIt)
{
    modes.WindowShown();
    statusTimer->Start();
    Advance(3000ms);
    EXPECT_EQ(statusTicks, 1) << "a start at every 100 ms tick would keep the status timer from ever ticking";
    // While a movie is loaded, the key tick starts a stopped status timer again.
    statusTimer->Stop();
    Advance(100ms);
    EXPECT_TRUE(statusTimer->Active());
    vlc.Stop();
    statusTimer->Stop();
    Advance(100ms);
    EXPECT_FALSE(statusTimer->Active()) << "nothing loaded";
}

TEST_F(WindowModesTest, KeyActions)
{
    const struct {
        const char* name;
        PlaybackKey key;
        std::string playTime;
        int volume;
        std::int64_t position; // after the key
        int newVolume, exchanges;
    } cases[] = {
        {"Left at 0 does nothing", PlaybackKey::Left, "00:00:00", 100, 0, 100, 0},
        {"Left at 5 s goes back a fiftieth", PlaybackKey::Left, "00:00:05", 100, 4900, 100, 1},
        {"Right at 5 s goes on a fiftieth", PlaybackKey::Right, "00:00:05", 100, 5100, 100, 1},
        {"Up", PlaybackKey::Up, "00:00:05", 100, 5000, 101, 0},
        {"Up at the top", PlaybackKey::Up, "00:00:05", 200, 5000, 200, 0},
        {"Down at the bottom", PlaybackKey::Down, "00:00:05", 0, 5000, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one panel, so each row sets both the play time and the volume.
        panel.SetPlayTime(c.playTime);
        panel.SetVolume(c.volume);
        // Exchanges are counted as the rise in requests during this row alone.
        const int asked = http.asked;
        modes.HotkeyPressed(c.key);
        // Positions are in milliseconds. At 5 s, Left gives 4900 and Right 5100, 100 ms each way,
        // which is 5000 / 50.
        EXPECT_EQ(panel.GetPosition(), c.position);
        EXPECT_EQ(panel.GetVolume(), c.newVolume);
        EXPECT_EQ(vlc.volume, c.newVolume);
        EXPECT_EQ(http.asked - asked, c.exchanges);
    }
}

TEST_F(WindowModesTest, SpaceAndEnterAndTheStatesWithoutKeys)
{
    // Space pauses a playing movie; Enter turns full screen on both in the player and in the
    // panel's flag.
    modes.HotkeyPressed(PlaybackKey::Space);
    EXPECT_EQ(vlc.state, kInputPaused);
    modes.HotkeyPressed(PlaybackKey::Enter);
    EXPECT_TRUE(vlc.fullscreen);
    EXPECT_TRUE(panel.FullScreen);

    // The movie's seek is off during the advertisement and a preview: arrows must not restart
    // the movie's stream then.
    vlc.state = kInputPlaying;
    panel.SetPlayTime("00:00:05");
    // With seeking off, Right must send no request.
    panel.SetSeekEnabled(false);
    modes.HotkeyPressed(PlaybackKey::Right);
    EXPECT_EQ(http.asked, 0);

    vlc.Stop();
    // Nothing is loaded, so Enter leaves full screen as it was.
    modes.HotkeyPressed(PlaybackKey::Enter);
    modes.HotkeyPressed(PlaybackKey::Up);
    EXPECT_TRUE(vlc.fullscreen) << "nothing loaded: keys do nothing";
    EXPECT_EQ(panel.GetVolume(), 200);
}

TEST_F(WindowModesTest, PanelLeavesForFullScreenFollowsThePointerAndComesBack)
{
    // PlaybackShown starts the full-screen timer. Its 1000 ms tick sees the player in full screen,
    // undocks the panel, saves top 120 and starts the mouse timer.
    modes.PlaybackShown();
    vlc.fullscreen = true;
    Advance(1000ms);
    EXPECT_FALSE(view.docked);
    EXPECT_TRUE(panel.FullScreen);
    EXPECT_EQ(modes.SavedTop(), 120);
    EXPECT_TRUE(modes.MouseTimer().Active());

    // y 1010 on the second monitor is at or below 970, so the strip shows at the bottom.
    view.cursor = {2500, 1010};
    Advance(100ms);
    EXPECT_TRUE(view.panelShown);
    EXPECT_EQ(view.panelFrame, QRect(1920, 970, 1280, 54));
    view.cursor = {2500, 500};
    Advance(100ms);
    EXPECT_FALSE(view.panelShown);

    view.top = 0; // the window manager moved the window meanwhile
    vlc.fullscreen = false;
    Advance(1000ms);
    EXPECT_TRUE(view.docked);
    EXPECT_TRUE(view.panelShown);
    EXPECT_FALSE(panel.FullScreen);
    // The saved top comes back, whatever the window manager did meanwhile.
    EXPECT_EQ(view.top, 120);
    EXPECT_FALSE(modes.MouseTimer().Active());
}

TEST_F(WindowModesTest, NothingMovesWhileBusyOrNotPlaying)
{
    modes.PlaybackShown();
    vlc.fullscreen = true;
    // A busy panel and a paused movie each keep the panel docked; only a playing, idle panel
    // leaves.
    panel.Busy = true;
    Advance(1000ms);
    EXPECT_TRUE(view.docked);
    panel.Busy = false;
    vlc.state = kInputPaused;
    Advance(1000ms);
    EXPECT_TRUE(view.docked);
    vlc.state = kInputPlaying;
    Advance(1000ms);
    EXPECT_FALSE(view.docked);
}

TEST_F(WindowModesTest, EndOfPlaybackAndCloseLeaveFullScreenWithThePanelDocked)
{
    for (const bool close : {false, true}) {
        modes.WindowShown();
        modes.PlaybackShown();
        vlc.fullscreen = true;
        Advance(1000ms);
        ASSERT_FALSE(view.docked);
        // Both paths must leave full screen and dock the panel.
        close ? modes.FormClose() : modes.PlaybackEnded();
        EXPECT_FALSE(vlc.fullscreen);
        EXPECT_TRUE(view.docked);
        EXPECT_FALSE(panel.FullScreen);
        EXPECT_FALSE(modes.FullScreenTimer().Active());
        EXPECT_FALSE(modes.MouseTimer().Active());
        // Only closing the form stops the global timer; the end of playback leaves it running.
        EXPECT_EQ(modes.GlobalTimer().Active(), !close);
    }
}

// The caption's roll-up button: full screen on and off while a movie plays, the panel docked
// again at once when it was out; nothing without a playing movie.
TEST_F(WindowModesTest, RollUpTogglesFullScreenAndDocksThePanel)
{
    modes.PlaybackShown();
    // Roll-up turns full screen on at once; the panel leaves only at the next 1000 ms tick.
    modes.BSFChangeRollUpState();
    EXPECT_TRUE(vlc.fullscreen);
    Advance(1000ms);
    ASSERT_FALSE(view.docked);
    ASSERT_TRUE(modes.MouseTimer().Active());
    // Moves the window so that the return must restore the saved top of 120.
    view.top = 0;

    modes.BSFChangeRollUpState();
    EXPECT_FALSE(vlc.fullscreen);
    EXPECT_TRUE(view.docked) << "docked without waiting for the full-screen timer";
    EXPECT_FALSE(panel.FullScreen);
    EXPECT_EQ(view.top, 120);
    EXPECT_FALSE(modes.MouseTimer().Active());

    // Without a playing movie, roll-up does nothing.
    for (const int state : {kInputPaused, kInputNone}) {
        vlc.state = state;
        modes.BSFChangeRollUpState();
        EXPECT_FALSE(vlc.fullscreen) << state;
    }
}

TEST_F(WindowModesTest, WheelChangesTheVolumeByOneStep)
{
    panel.SetVolume(100);
    modes.FormMouseWheel(120);
    EXPECT_EQ(panel.GetVolume(), 101);
    // −240, two notches' worth, still moves only one step, 101 → 100: the size of the delta is
    // ignored and only its sign counts.
    modes.FormMouseWheel(-240);
    EXPECT_EQ(panel.GetVolume(), 100);
}

} // namespace
} // namespace lodgeview
