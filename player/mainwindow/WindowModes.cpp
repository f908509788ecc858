/*
 * Runs the window's behaviour around playback on three clock timers. The full-screen timer,
 * started by PlaybackShown, sees the video enter or leave full screen and undocks or docks the
 * panel to match. The mouse timer runs only while the panel is out, and shows or hides it by the
 * pointer. The global timer, started by WindowShown, decides whether the keys are on and keeps the
 * status timer running. The free functions hold the arithmetic alone, and PlaybackEnded and
 * FormClose undo full screen.
 */
#include "player/mainwindow/WindowModes.h"

#include "platform/HandlerGuard.h"

namespace lodgeview {

std::optional<PlaybackKey> PlaybackKeyOf(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Keypad keys carry the keypad flag; they are the same keys.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return std::nullopt;
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return PlaybackKey::Enter;
    case Qt::Key_Space:
        return PlaybackKey::Space;
    case Qt::Key_Left:
        return PlaybackKey::Left;
    case Qt::Key_Right:
        return PlaybackKey::Right;
    case Qt::Key_Up:
        return PlaybackKey::Up;
    case Qt::Key_Down:
        return PlaybackKey::Down;
    default:
        return std::nullopt;
    }
}

// An out-of-range monitor gives Keep. x0 is the sum of the widths of the earlier monitors.
// Example: monitors 1920x1080 and 1280x1024, monitor 1, panel 60: x0 = 1920 and top = 964. A
// cursor at (2000, 1000) gives Show with frame (1920, 964, 1280, 60), (2000, 500) gives Hide, and
// (100, 1000) gives Keep.
PanelSpot DetachedPanelSpot(const std::vector<QSize>& monitors, int monitor, QPoint cursor, int panelHeight)
{
    if (monitor < 0 || monitor >= static_cast<int>(monitors.size()))
        return {};
    int x0 = 0;
    for (int m = 0; m < monitor; ++m)
        x0 += monitors[static_cast<std::size_t>(m)].width();
    const QSize size = monitors[static_cast<std::size_t>(monitor)];
    const int top = size.height() - panelHeight;
    if (cursor.y() >= top && cursor.x() >= x0)
        return {PanelSpot::Show, QRect(x0, top, size.width(), panelHeight)};
    if (cursor.y() < top)
        return {PanelSpot::Hide, {}};
    return {};
}

// collapsed is the state before the press, and the result flips it. Example: open column, window
// 1003, buttons 150, splitter 8: width 658, minimum 150 + 8 + 388 = 546. A second press gives 1003
// back, with the minimum 881.
MenuColumnResize SplitterResize(bool collapsed, bool maximised, int windowWidth, int menuButtonsWidth, int splitterWidth)
{
    constexpr int kCentreMinWidth = 388;
    MenuColumnResize r{!collapsed, std::nullopt, std::nullopt};
    if (maximised)
        return r;
    if (collapsed) {
        r.width = windowWidth + kMenuColumnWidth;
        r.minimumWidth = kMinWindowWidth;
    } else {
        r.width = windowWidth - kMenuColumnWidth;
        r.minimumWidth = menuButtonsWidth + splitterWidth + kCentreMinWidth;
    }
    return r;
}

// None of the timers is started here; PlaybackShown and WindowShown start them.
WindowModes::WindowModes(MediaPlayer& vlc, MediaControl& panel, ModeView& view, Clock& clock, ClockTimer& statusTimer)
    : vlc_(vlc), panel_(panel), view_(view), statusTimer_(statusTimer)
{
    // Errors of the media player in these ticks are ignored; they are only traced.
    fullScreenTimer_ =
        clock.NewTimer(kFullScreenInterval, [this] { Guarded("fullScreenTimerTimer", [this] { fullScreenTimerTimer(); }); });
    mouseTimer_ = clock.NewTimer(kMouseInterval, [this] { Guarded("MouseTimerTimer", [this] { MouseTimerTimer(); }); });
    globalTimer_ = clock.NewTimer(kGlobalInterval, [this] { Guarded("GlobalTimerTimer", [this] { GlobalTimerTimer(); }); });
}

bool WindowModes::MovieLoaded() const
{
    const int state = vlc_.InputState();
    return state == kInputPlaying || state == kInputPaused;
}

void WindowModes::fullScreenTimerTimer()
{
    if (panel_.Busy || vlc_.InputState() != kInputPlaying)
        return;
    const bool fullscreen = vlc_.Fullscreen();
    // This needs a docked panel, so each entry into full screen saves the top once, however many
    // ticks follow.
    if (fullscreen && view_.PanelDocked()) {
        view_.UndockPanel();
        savedTop_ = view_.WindowTop();
        panel_.FullScreen = true;
        mouseTimer_->Start();
    } else if (!fullscreen && !view_.PanelDocked()) {
        DockAgain();
    }
}

void WindowModes::DockAgain()
{
    panel_.FullScreen = false;
    view_.SetWindowTop(savedTop_);
    view_.DockPanel();
    mouseTimer_->Stop();
}

void WindowModes::MouseTimerTimer()
{
    if (vlc_.InputState() != kInputPlaying || !vlc_.Fullscreen())
        return;
    const PanelSpot spot = DetachedPanelSpot(view_.MonitorSizes(), view_.WindowMonitor(), view_.CursorPos(), view_.PanelHeight());
    if (spot.kind == PanelSpot::Show)
        view_.ShowPanel(spot.frame);
    else if (spot.kind == PanelSpot::Hide)
        view_.HidePanel();
}

void WindowModes::GlobalTimerTimer()
{
    // Without a movie the keys go off and the status timer is left as it is.
    if (!MovieLoaded()) {
        hotkeysOn_ = false;
        return;
    }
    hotkeysOn_ = panel_.FullScreen || view_.WindowInFront();
    // Started only when off: a start would begin its interval anew, and it would never tick.
    if (!statusTimer_.Active())
        statusTimer_.Start();
}

void WindowModes::PlaybackShown() { fullScreenTimer_->Start(); }

void WindowModes::PlaybackEnded()
{
    fullScreenTimer_->Stop();
    // A full-screen video without a movie would leave the guest before a black screen.
    if (vlc_.Fullscreen())
        vlc_.ToggleFullscreen();
    if (!view_.PanelDocked())
        DockAgain();
}

void WindowModes::WindowShown() { globalTimer_->Start(); }

// The keys go off at once, because with the global timer stopped no later tick would clear them.
void WindowModes::FormClose()
{
    globalTimer_->Stop();
    hotkeysOn_ = false;
    PlaybackEnded();
}

void WindowModes::HotkeyPressed(PlaybackKey key)
{
    if (!MovieLoaded())
        return;
    switch (key) {
    case PlaybackKey::Enter:
        vlc_.ToggleFullscreen();
        panel_.FullScreen = !panel_.FullScreen;
        break;
    case PlaybackKey::Space:
        panel_.PlayPause();
        break;
    case PlaybackKey::Left:
    case PlaybackKey::Right: {
        // Seeking restarts the movie's own stream: while the panel's seek is off (the
        // advertisement, a preview, a seek under way) the keys leave playback alone.
        if (!panel_.SeekEnabled() || panel_.Busy)
            return;
        // The step is 2 % of the current position, not of the length. At 600000 ms, Right seeks to
        // 612000 and Left to 588000. At 0, Right seeks to 0 again and Left does nothing.
        const std::int64_t p = panel_.GetPosition();
        if (key == PlaybackKey::Right)
            panel_.SeekTo(p + p / 50);
        else if (p > 0)
            panel_.SeekTo(p - p / 50);
        break;
    }
    case PlaybackKey::Up:
        panel_.SetVolume(panel_.GetVolume() + 1);
        break;
    case PlaybackKey::Down:
        panel_.SetVolume(panel_.GetVolume() - 1);
        break;
    }
}

void WindowModes::BSFChangeRollUpState()
{
    if (vlc_.InputState() != kInputPlaying)
        return;
    vlc_.ToggleFullscreen();
    if (!view_.PanelDocked())
        DockAgain();
}

// A zero delta counts as softer.
void WindowModes::FormMouseWheel(int delta) { panel_.SetVolume(panel_.GetVolume() + (delta > 0 ? 1 : -1)); }

} // namespace lodgeview
