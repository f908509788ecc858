#include "player/widgets/DragAnywhere.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace lodgeview {

DragAnywhere::DragAnywhere(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

bool DragAnywhere::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &window_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            QWindow* handle = window_.windowHandle();
            if (handle && handle->startSystemMove())
                return false;
            offset_ = mouse->globalPosition().toPoint() - window_.pos();
        }
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (offset_ && (mouse->buttons() & Qt::LeftButton))
            window_.move(mouse->globalPosition().toPoint() - *offset_);
        break;
    }
    case QEvent::MouseButtonRelease:
        offset_.reset();
        break;
    default:
        break;
    }
    return false;
}

} // namespace lodgeview
