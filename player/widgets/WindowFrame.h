#pragma once
// A window manager draws a frame around a window's client area, and the sizes and places the
// design gives for whole windows hold for that frame. Its margins are known only once the
// window is mapped (and change with the manager's theme), so a window that places itself by
// its frame asks FrameWatch to call it again whenever they change.
#include <QMargins>
#include <QObject>

#include <functional>

class QWidget;

namespace lodgeview {

// The frame's widths around the client area; zero before the window is mapped or without a
// window manager.
QMargins FrameMargins(const QWidget& window);

class FrameWatch final : public QObject {
public:
    // onChange runs on the event loop (never inside the window's own event) after the margins
    // have changed from those last seen; they start at zero.
    FrameWatch(QWidget& window, std::function<void()> onChange);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    std::function<void()> onChange_;
    QMargins seen_;
};

} // namespace lodgeview
