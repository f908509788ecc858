#pragma once
// The events of the two outside controls, as Qt signals so that any number of listeners can
// attach: the main window, the command channel and the movie session all hear the same browser.
// A listener connects with a context object (QObject::connect(&b->events, &...::Signal, this,
// ...)) so that it is detached when the context goes. Signals are raised on the user-interface
// thread and delivered directly.
#include <QObject>

#include <string>

namespace lodgeview {

class WebBrowserEvents : public QObject {
    Q_OBJECT
signals:
    // Every change of the status text: each assignment of window.status by a page script in any
    // frame (with the text assigned), and links under the pointer (their address, "" on leaving).
    void StatusTextChange(const std::string& text);
    // A document finished loading; topFrame tells the top frame from inner frames.
    void DocumentComplete(bool topFrame, const std::string& url);
    void ButtonClick(const std::string& id);
    // Each button HookButtons hooked, once, before any of its clicks: a caller that acts only
    // when the page has such a button (the payment dialog shows its confirmation pane) hears
    // nothing from a page without one.
    void ButtonHooked(const std::string& id);
    // window.moveTo / window.resizeTo of the top frame, for the host window.
    void WindowMoveRequest(int x, int y);
    void WindowResizeRequest(int width, int height);
};

class MediaPlayerEvents : public QObject {
    Q_OBJECT
signals:
    // The item has reached the playing state (after opening, after a pause it does not repeat).
    void ItemPlaying(int id);
    // The item has opened its video output: its first picture is being drawn.
    void VideoShown(int id);
};

} // namespace lodgeview
