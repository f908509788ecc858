#pragma once
// A borderless window that the guest moves by dragging it anywhere that no child takes the
// mouse. The window manager moves the window when it can; without one the window follows the
// pointer.
#include <QObject>
#include <QPoint>

#include <optional>

class QWidget;

namespace lodgeview {

class DragAnywhere final : public QObject {
public:
    // Watches the window's own mouse events; owned by the window.
    explicit DragAnywhere(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    std::optional<QPoint> offset_;  // pointer from the window's corner while the window follows it
};

} // namespace lodgeview
