#pragma once
// A borderless window that the guest moves by dragging it: anywhere that no child takes the
// mouse, or by a handle (a caption bar). The move starts once the pointer has left the press
// point by the drag distance, so that clicks and double clicks stay the handle's own. The
// window manager moves the window when it can; without one the window follows the pointer.
#include <QObject>
#include <QPoint>

#include <optional>

class QWidget;

namespace lodgeview {

class DragAnywhere final : public QObject {
public:
    // Watches the mouse events of the handle (the window itself by default); owned by it.
    explicit DragAnywhere(QWidget& window, QWidget* handle = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    QWidget& handle_;
    std::optional<QPoint> pressed_; // pointer at the press, until the move starts
    std::optional<QPoint> offset_;  // pointer from the window's corner while the window follows it
};

} // namespace lodgeview
