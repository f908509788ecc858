/*
 * Filters the handle's mouse events to move the window on a left-button drag. A press records the
 * pointer. A move past the drag distance first asks the platform window for a system move, and
 * only when that is refused keeps an offset and moves the window on each later move. A release
 * clears both. The filter always returns false, so the handle still gets every event.
 */
#include "player/widgets/DragAnywhere.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace lodgeview {

DragAnywhere::DragAnywhere(QWidget& window, QWidget* handle)
    : QObject(handle ? handle : &window), window_(window), handle_(handle ? *handle : window)
{
    handle_.installEventFilter(this);
}

bool DragAnywhere::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &handle_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            pressed_ = mouse->globalPosition().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->globalPosition().toPoint();
        if (!(mouse->buttons() & Qt::LeftButton))
            break;
        if (offset_) {
            window_.move(at - *offset_);
        } else if (pressed_ && (at - *pressed_).manhattanLength() >= QApplication::startDragDistance()) {
            QWindow* handle = window_.windowHandle();
            if (!handle || !handle->startSystemMove())
                offset_ = *pressed_ - window_.pos();
            // Clearing the press point keeps a started system move from being asked for again
            // during the same press.
            pressed_.reset();
            if (offset_)
                window_.move(at - *offset_);
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        pressed_.reset();
        offset_.reset();
        break;
    default:
        break;
    }
    return false;
}

} // namespace lodgeview
