#pragma once
// The owner of the player program: builds the settings, the clock, the outside controls, the
// main window with its media control panel, the movie session and the command channel of the
// menu pages, runs the start-up check and connects the pieces. Everything runs on the
// user-interface thread but the panel's report worker; Run() returns when the event loop ends.
#include "platform/Clock.h"
#include "player/service/HttpGet.h"
#include "player/startup/DataModule.h"

#include <memory>
#include <string>
#include <vector>

namespace lodgeview {

class WebBrowser;
class CommandChannel;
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
    // The panel, the session and the channel, connected to the window and the browsers.
    void BuildMovieSession(WebBrowser& loading, WebBrowser& menu, WebBrowser& newMedia);

    TDM dm_;
    // The start-up check's client, before the window shows.
    CurlHttpClient http_;
    // The client of the panel and the main window, whose exchanges hold the window.
    CurlHttpClient uiHttp_{kUserInterfaceLimits};
    QtClock clock_;
    std::unique_ptr<VlcMediaPlayer> vlc_;
    // Owns the media control panel, which the session and the channel use: they go first.
    std::unique_ptr<TfrmMorvikPlayer> mainForm_;
    std::unique_ptr<MovieSession> session_;
    std::unique_ptr<CommandChannel> channel_;
    std::unique_ptr<PlayerFrontListener> frontListener_;
};

} // namespace lodgeview
