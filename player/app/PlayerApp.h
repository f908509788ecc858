#pragma once
// The owner of the player program: builds the settings, the clock, the outside controls, the
// media control panel's logic, the main window with the panel's form, the movie session and the
// command channel of the menu pages, runs the start-up check and connects the pieces. Everything
// runs on the user-interface thread but the panel's and the session's workers; Run() returns
// when the event loop ends.
#include "platform/Clock.h"
#include "player/service/HttpGet.h"
#include "player/startup/DataModule.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace lodgeview {

class WebBrowser;
class CommandChannel;
class MediaControl;
class MovieSession;
class PlayerFrontListener;
class TfrmMorvikPlayer;
class VlcMediaPlayer;

class PlayerApp {
public:
    PlayerApp();
    ~PlayerApp();

    // args: the program's parameters without its name. Returns the process exit code.
    int Run(const std::vector<std::string>& args);

private:
    // Starts libVLC; ends the program with a message when it cannot start.
    void StartMediaPlayer();
    // The browser views that would show with the window wait until its first paint.
    void HideBrowserViews();
    void ShowBrowserViews();
    // The panel's form, showing mediaControl_, docked into the main window.
    void BuildMediaControlForm();
    // The session and the channel, connected to the window, the browsers and the status timer.
    void BuildMovieSession(WebBrowser& loading, WebBrowser& menu, WebBrowser& newMedia);
    // StatusTimer's ticks: the first loads the window's menu pages and stops the timer, the
    // later ones belong to the movie session.
    void StatusTimerTimer();

    // The parts, in the order Run builds them: each is given references to parts above it
    // only, so each goes before everything it uses. The window owns the panel's form (a child
    // widget), which shows mediaControl_ until it goes; the session and the channel use both.
    TDM dm_;
    std::unique_ptr<PlaybackState> playback_;
    // The start-up check's client, before the window shows.
    CurlHttpClient http_;
    // The client of the panel and the main window, whose exchanges hold the window.
    CurlHttpClient uiHttp_{kUserInterfaceLimits};
    QtClock clock_;
    // Started and stopped by the window and the session; its ticks are StatusTimerTimer, which
    // runs in the event loop only, so never while the parts below are built or go.
    std::unique_ptr<ClockTimer> statusTimer_;
    std::unique_ptr<VlcMediaPlayer> vlc_;
    std::unique_ptr<MediaControl> mediaControl_;
    std::unique_ptr<TfrmMorvikPlayer> mainForm_;
    std::unique_ptr<MovieSession> session_;
    std::unique_ptr<CommandChannel> channel_;
    std::unique_ptr<PlayerFrontListener> frontListener_;
    // The browser views (children of the window) until they have shown after its first paint.
    std::vector<QPointer<QWidget>> browserViews_;
};

} // namespace lodgeview
