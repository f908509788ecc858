#pragma once
// A window manager draws a frame around a window's client area, and the sizes and places the
// design gives for whole windows hold for that frame. Its margins are known only once the
// window is mapped (and change with the manager's theme), so a window that places itself by
// its frame asks FrameWatch to call it again whenever they change.
#include <QMargins>
#include <QObject>
#include <QRect>

#include <array>
#include <functional>
#include <optional>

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

// The window flags of a window that shows above a full-screen window: a window manager keeps
// a full-screen window above every window it stacks, so this one stays outside its stacking;
// and it never takes the keyboard focus from the window below. Show it with
// Qt::WA_ShowWithoutActivating as well.
inline constexpr Qt::WindowFlags kAboveFullScreenFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus;

// A frameless window resized by its edges: the window keeps a border of `width` pixels free of
// children (its layout's margins), which eight grips (four edges, four corners) cover. A press
// on a grip resizes the window by the window manager when it can; without one the window
// follows the pointer within its minimum and maximum size. A window whose minimum is its
// maximum is not resized.
class EdgeGrips final : public QObject {
public:
    // Owned by the window.
    EdgeGrips(QWidget& window, int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Drag {
        Qt::Edges edges;
        QPoint start;
        QRect geometry;
    };
    void Place();

    QWidget& window_;
    int width_;
    std::array<QWidget*, 8> grips_{};
    std::optional<Drag> drag_; // while the window follows the pointer
};

// The geometry of a window whose `edges` were dragged by `delta` from `start`: the opposite
// edges stay, and the size stays within minimum and maximum.
QRect ResizedGeometry(const QRect& start, Qt::Edges edges, QPoint delta, QSize minimum, QSize maximum);

} // namespace lodgeview
