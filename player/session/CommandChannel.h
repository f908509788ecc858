#pragma once
// The command channel of the menu pages: the pages of MenuBrowser and NewMediaWeb give their
// one command, play, through their status text (PlayCommand.h). A command passes the age check
// of adult titles and, unless it is not a normal title, the paid-movie check, and then starts
// the movie session.
//
// A command is carried out from the event loop shortly after the browser's event, never inside
// it. One command at a time: the age dialog, the payment dialog, a start's waits and the end
// check all let events run, and a command that arrives meanwhile waits until that work is done;
// a later one replaces it (the guest's last choice wins). So no start ever runs inside another.
#include "platform/HandlerGuard.h"
#include "player/controls/WebBrowser.h"
#include "player/mediacontrol/MediaControl.h"
#include "player/session/MovieSession.h"
#include "player/session/PlayCommand.h"
#include "player/startup/DataModule.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>

namespace lodgeview {

struct ChannelSeams {
    // The age dialog, made anew for each command: the number typed (both fields joined), or
    // nothing when the guest did not confirm.
    std::function<std::optional<std::string>()> askResidentNumber;
    // A message box.
    std::function<void(const std::string& text)> notify;
    // The warning box with a single "Yes" button, for every error of a command.
    ErrorSink warn;
};

class CommandChannel {
public:
    CommandChannel(const TDM& dm, MovieSession& session, MediaControl& panel, ChannelSeams seams);
    CommandChannel(const CommandChannel&) = delete;
    CommandChannel& operator=(const CommandChannel&) = delete;

    // Hears the status texts of a menu browser; any number of browsers share the handler.
    void Listen(WebBrowser& browser);
    // Takes a play command out of a status text; it is carried out once the event loop runs.
    void MenuBrowserStatusTextChange(const std::string& text);

private:
    void CarryOutWaiting();
    void Carry(const PlayCommand& command);

    const TDM& dm_;
    MovieSession& session_;
    MediaControl& panel_;
    ChannelSeams seams_;
    std::optional<PlayCommand> waiting_;
    bool posted_ = false; // a carry-out waits in the event loop
    QObject context_;     // detaches the browsers' events with the channel
};

} // namespace lodgeview
