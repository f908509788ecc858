#pragma once
// The main window's modes around a playing movie: the control panel that leaves the window
// while the video is full screen and shows at the bottom of the video's monitor when the
// pointer comes near; the six playback keys and when they are on; the wheel's volume; the
// menu column that the splitter's button collapses. Logic only: the window lends it its
// widgets through ModeView, so it runs headless in tests.
#include "platform/Clock.h"
#include "player/controls/MediaPlayer.h"
#include "player/mediacontrol/MediaControl.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace lodgeview {

// The keys the player takes for itself while a movie plays (no modifier keys).
enum class PlaybackKey { Enter, Space, Left, Right, Up, Down };
// The key of a Qt key code and its modifiers; none for other keys or with modifiers held.
std::optional<PlaybackKey> PlaybackKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

// Where the detached panel goes for a pointer at `cursor`. Monitors are taken side by side
// from left to right in the order of the screen list, all with their tops at 0; `monitor` is
// the one that holds the main window.
struct PanelSpot {
    enum Kind { Keep, Show, Hide } kind = Keep;
    QRect frame; // for Show
};
PanelSpot DetachedPanelSpot(const std::vector<QSize>& monitors, int monitor, QPoint cursor, int panelHeight);

// The main window's limits with its frame, and the menu column's width.
constexpr int kMinWindowWidth = 881, kMinWindowHeight = 340, kMenuColumnWidth = 345;

// The window after a press of the splitter's button. A maximised window keeps its width and
// its minimum.
struct MenuColumnResize {
    bool collapsed;
    std::optional<int> width, minimumWidth;
};
MenuColumnResize SplitterResize(bool collapsed, bool maximised, int windowWidth, int menuButtonsWidth, int splitterWidth);

// The widgets and the desktop as the modes need them.
class ModeView {
public:
    virtual ~ModeView() = default;
    virtual bool PanelDocked() const = 0;
    // Out of the window: hidden, a floating window of its own.
    virtual void UndockPanel() = 0;
    // Back into the window's control area, filling it, shown.
    virtual void DockPanel() = 0;
    virtual void ShowPanel(const QRect& frame) = 0;
    virtual void HidePanel() = 0;
    virtual int PanelHeight() const = 0;
    virtual int WindowTop() const = 0;
    virtual void SetWindowTop(int top) = 0;
    // The main window or the full-screen video is the active window.
    virtual bool WindowInFront() const = 0;
    virtual QPoint CursorPos() const = 0;
    virtual std::vector<QSize> MonitorSizes() const = 0;
    virtual int WindowMonitor() const = 0;
};

class WindowModes {
public:
    static constexpr std::chrono::milliseconds kFullScreenInterval{1000}, kMouseInterval{100}, kGlobalInterval{100};

    // statusTimer: the owner's StatusTimer, which the key timer keeps on while a movie is loaded.
    WindowModes(MediaPlayer& vlc, MediaControl& panel, ModeView& view, Clock& clock, ClockTimer& statusTimer);

    // The timers' ticks. A media player's failure ends a tick; the window's timer boundary
    // swallows it.
    void fullScreenTimerTimer();
    void MouseTimerTimer();
    void GlobalTimerTimer();

    // Playback has been seen: the full-screen state is followed from now on.
    void PlaybackShown();
    // Playback has ended or the window hides: full screen ends, the panel is docked again
    // (window top restored) and the full-screen state is no longer followed.
    void PlaybackEnded();
    // The window was shown: the keys' timer runs.
    void WindowShown();
    // The window closes or hides: every timer stops and full screen ends.
    void FormClose();

    // The keys are taken while a movie is loaded and the window or the full-screen video is
    // in front; the window asks before it gives a key press to HotkeyPressed.
    bool HotkeysOn() const { return hotkeysOn_; }
    void HotkeyPressed(PlaybackKey key);
    // Away from the user (positive delta) one step louder, otherwise one step softer.
    void FormMouseWheel(int delta);
    // The caption's roll-up button. The window never stays rolled up: while a movie plays the
    // button switches the video's full screen, and a panel out for full screen comes back
    // docked with the pointer no longer followed.
    void BSFChangeRollUpState();

    int SavedTop() const { return savedTop_; }
    ClockTimer& FullScreenTimer() { return *fullScreenTimer_; }
    ClockTimer& MouseTimer() { return *mouseTimer_; }
    ClockTimer& GlobalTimer() { return *globalTimer_; }

private:
    bool MovieLoaded() const;
    void DockAgain();

    MediaPlayer& vlc_;
    MediaControl& panel_;
    ModeView& view_;
    ClockTimer& statusTimer_;
    std::unique_ptr<ClockTimer> fullScreenTimer_, mouseTimer_, globalTimer_;
    int savedTop_ = 0;
    bool hotkeysOn_ = false;
};

} // namespace lodgeview
