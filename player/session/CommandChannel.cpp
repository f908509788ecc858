/*
 * Turns the status texts of menu browsers into play commands and carries them out after the
 * browser's event has returned. The newest command waits in waiting_, and either a queued call or
 * the session's release runs it. Each run holds the session, so a command that arrives meanwhile
 * only replaces the waiting one. Carrying a command runs the age check for adult ratings, then the
 * paid check for normal titles, and then starts play.
 */
#include "player/session/CommandChannel.h"

#include "platform/Trace.h"
#include "player/verify/JuminVerify.h"

namespace lodgeview {

CommandChannel::CommandChannel(const TDM& dm, MovieSession& session, MediaControl& panel, ChannelSeams seams)
    : dm_(dm), session_(session), panel_(panel), seams_(std::move(seams))
{
    // When the session's hold ends, a command that arrived during the held work is carried out;
    // without this it would sit until another status text arrived.
    session_.whenReleased = [this] { CarryOutWaiting(); };
}

void CommandChannel::Listen(WebBrowser& browser)
{
    QObject::connect(&browser.events, &WebBrowserEvents::StatusTextChange, &context_, [this](const std::string& text) {
        Guarded(
            "MenuBrowserStatusTextChange", [&] { MenuBrowserStatusTextChange(text); }, seams_.warn);
    });
}

void CommandChannel::MenuBrowserStatusTextChange(const std::string& text)
{
    const std::optional<std::string> body = PlayCommandBody(text);
    if (!body)
        return;
    Trace(*body);
    std::optional<PlayCommand> command = ParsePlayCommand(*body);
    if (!command)
        return;
    session_.CommandAccepted(*command);
    waiting_ = std::move(command);
    if (session_.Held()) {
        Trace("play command " + waiting_->MovieId + " waits for the work under way");
        return;
    }
    // Carried out from the event loop, not inside the browser's event: a dialog's event loop
    // run inside it stalls the browser engine, and the payment page would never load.
    if (!posted_) {
        posted_ = true;
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                posted_ = false;
                CarryOutWaiting();
            },
            Qt::QueuedConnection);
    }
}

void CommandChannel::CarryOutWaiting()
{
    // The hold lasts only for one pass, so the loop picks up a command that arrived while Carry's
    // dialogs or waits were running.
    while (waiting_ && !session_.Held()) {
        // waiting_ is emptied before carrying, so a command arriving during Carry fills it again
        // instead of being lost.
        const PlayCommand command = std::move(*waiting_);
        waiting_.reset();
        const MovieSession::Hold hold = session_.HoldSession();
        Guarded(
            "MenuBrowserStatusTextChange", [&] { Carry(command); }, seams_.warn);
    }
}

void CommandChannel::Carry(const PlayCommand& command)
{
    // Only ratings X and Y ask for the resident number, and only when identification is enabled; a
    // cancelled dialog or a negative VerifyJumin result ends the command before any check or
    // start.
    if ((command.RatingClass == "X" || command.RatingClass == "Y") && dm_.IdentifyEnabled) {
        const std::optional<std::string> number = seams_.askResidentNumber();
        if (!number)
            return;
        if (VerifyJumin(*number) < 0) {
            seams_.notify("인증 실패하였습니다.");
            return;
        }
    }
    // Back, Next, Slow and Fast work only for normal titles.
    panel_.NavigationLocked = command.PreviewFlag != "N";
    if (command.PreviewFlag == "N" && !session_.CheckPaidMovie(command.MovieId))
        return;
    session_.StartPlay(command);
}

} // namespace lodgeview
