#include "player/widgets/WindowFrame.h"

#include <QEvent>
#include <QRect>
#include <QTimer>
#include <QWidget>

namespace lodgeview {

QMargins FrameMargins(const QWidget& window)
{
    const QRect frame = window.frameGeometry(), client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

FrameWatch::FrameWatch(QWidget& window, std::function<void()> onChange)
    : QObject(&window), window_(window), onChange_(std::move(onChange))
{
    window.installEventFilter(this);
}

bool FrameWatch::eventFilter(QObject* watched, QEvent* event)
{
    // The window manager's reparenting shows as a move of the client area.
    const QEvent::Type type = event->type();
    if (watched == &window_ && (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize)) {
        const QMargins margins = FrameMargins(window_);
        if (margins != seen_) {
            seen_ = margins;
            QTimer::singleShot(0, this, [this] { onChange_(); });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lodgeview
