/*
 * FrameMargins takes the frame's widths from the difference between frame and client geometry.
 * FrameWatch filters the window's show, move and resize events and posts onChange only when those
 * margins differ from the last ones seen. EdgeGrips lays eight child widgets along the window's
 * border and places them again on show and on each resize. A press on a grip asks for a system
 * resize; when that is refused, EdgeGrips tracks the pointer and applies ResizedGeometry on each
 * move until the release.
 */
#include "player/widgets/WindowFrame.h"

#include <QEvent>
#include <QMouseEvent>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace lodgeview {

QMargins FrameMargins(const QWidget& window)
{
    // A frame of (100,70)-(909,629) around a client area of (104,100)-(905,625) gives margins 4,
    // 30, 4 and 4.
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
        // The comparison keeps ordinary moves from calling back; seen_ starts at zero, so the
        // first non-zero margins call back.
        if (margins != seen_) {
            seen_ = margins;
            // Posting with zero delay runs onChange after the current event, and binding it to
            // this drops the call if the watch is gone.
            QTimer::singleShot(0, this, [this] { onChange_(); });
        }
    }
    return QObject::eventFilter(watched, event);
}

namespace {

// The index matches the rectangles in Place: left, right, top, bottom, then the top-left,
// top-right, bottom-left and bottom-right corners.
constexpr Qt::Edges kGripEdges[8] = {Qt::LeftEdge,
                                     Qt::RightEdge,
                                     Qt::TopEdge,
                                     Qt::BottomEdge,
                                     Qt::TopEdge | Qt::LeftEdge,
                                     Qt::TopEdge | Qt::RightEdge,
                                     Qt::BottomEdge | Qt::LeftEdge,
                                     Qt::BottomEdge | Qt::RightEdge};

Qt::CursorShape GripCursor(Qt::Edges edges)
{
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
        return Qt::SizeBDiagCursor;
    return edges & (Qt::LeftEdge | Qt::RightEdge) ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

// Using max(minimum, maximum) keeps std::clamp's bounds in order when the maximum is below the
// minimum; the minimum then wins.
int Clamped(int size, int minimum, int maximum) { return std::clamp(size, minimum, std::max(minimum, maximum)); }

} // namespace

EdgeGrips::EdgeGrips(QWidget& window, int width) : QObject(&window), window_(window), width_(width)
{
    for (std::size_t i = 0; i < grips_.size(); ++i) {
        auto* grip = new QWidget(&window);
        // Its cursor is set when the pointer enters it, as the window's size may be fixed then.
        grip->setObjectName(QString("grip%1").arg(i));
        grip->installEventFilter(this);
        grips_[i] = grip;
    }
    window.installEventFilter(this);
    Place();
}

void EdgeGrips::Place()
{
    // Corners reach twice the border's width along each edge, so that they are easy to take.
    const int w = window_.width(), h = window_.height(), b = width_, c = 2 * width_;
    // For w = 400, h = 300 and b = 4 (so c = 8), the left grip is (0, 8, 4, 284) and the top-right
    // corner is (392, 0, 8, 8); the edge grips stop c short of each end so the corners take those
    // parts.
    const QRect frames[8] = {{0, c, b, h - 2 * c}, {w - b, c, b, h - 2 * c}, {c, 0, w - 2 * c, b}, {c, h - b, w - 2 * c, b},
                             {0, 0, c, c},         {w - c, 0, c, c},         {0, h - c, c, c},     {w - c, h - c, c, c}};
    for (std::size_t i = 0; i < grips_.size(); ++i) {
        grips_[i]->setGeometry(frames[i]);
        // The grips are raised on each placement so that children created after them do not cover
        // them.
        grips_[i]->raise();
    }
}

bool EdgeGrips::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            Place();
        return false;
    }
    const auto found = std::find(grips_.begin(), grips_.end(), watched);
    if (found == grips_.end())
        return false;
    const Qt::Edges edges = kGripEdges[found - grips_.begin()];
    // This is checked on each event, so a size fixed after construction turns the grips off at
    // once.
    const bool fixed = window_.minimumSize() == window_.maximumSize();
    switch (event->type()) {
    case QEvent::Enter:
        (*found)->setCursor(fixed ? Qt::ArrowCursor : GripCursor(edges));
        break;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (fixed || mouse->button() != Qt::LeftButton)
            break;
        QWindow* handle = window_.windowHandle();
        // drag_ is set only when no system resize starts; the press is consumed either way.
        if (!handle || !handle->startSystemResize(edges))
            drag_ = Drag{edges, mouse->globalPosition().toPoint(), window_.geometry()};
        return true;
    }
    case QEvent::MouseMove:
        if (drag_) {
            const QPoint delta = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - drag_->start;
            window_.setGeometry(
                ResizedGeometry(drag_->geometry, drag_->edges, delta, window_.minimumSize(), window_.maximumSize()));
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        drag_.reset();
        break;
    default:
        break;
    }
    return false;
}

// With start (100, 100, 400, 300), the left edge and delta.x = -50 (minimum width 200), the width
// becomes 450 and the left edge 499 + 1 - 450 = 50. With delta.x = +300, the width is clamped to
// 200 and the left edge becomes 300.
QRect ResizedGeometry(const QRect& start, Qt::Edges edges, QPoint delta, QSize minimum, QSize maximum)
{
    QRect r = start;
    if (edges & Qt::LeftEdge)
        r.setLeft(start.right() + 1 - Clamped(start.width() - delta.x(), minimum.width(), maximum.width()));
    else if (edges & Qt::RightEdge)
        r.setWidth(Clamped(start.width() + delta.x(), minimum.width(), maximum.width()));
    if (edges & Qt::TopEdge)
        r.setTop(start.bottom() + 1 - Clamped(start.height() - delta.y(), minimum.height(), maximum.height()));
    else if (edges & Qt::BottomEdge)
        r.setHeight(Clamped(start.height() + delta.y(), minimum.height(), maximum.height()));
    return r;
}

} // namespace lodgeview
