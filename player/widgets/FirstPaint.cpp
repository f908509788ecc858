/*
 * OnFirstPaint creates an application-wide event filter owned by the window. The filter ignores
 * paints until one belongs to a widget inside that window, then removes itself and runs the
 * callback. TraceFirstPaint uses it to log the process's age at that moment.
 */
#include "player/widgets/FirstPaint.h"

#include "platform/ProcessClock.h"
#include "platform/Trace.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace lodgeview {
namespace {

class FirstPaintFilter : public QObject {
public:
    FirstPaintFilter(QWidget& window, std::function<void()> atPaint)
        : QObject(&window), window_(window), atPaint_(std::move(atPaint))
    {
        // The filter is installed on the whole application because the first paint may go to a
        // child that covers the window.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == &window_) {
            // The filter is removed before the callback runs, so paints the callback causes cannot
            // run it again; the object itself lives on until the window is destroyed.
            qApp->removeEventFilter(this);
            atPaint_();
        }
        // Returning false lets the paint go on.
        return false;
    }

private:
    QWidget& window_;
    const std::function<void()> atPaint_;
};

} // namespace

void OnFirstPaint(QWidget& window, std::function<void()> atPaint) { new FirstPaintFilter(window, std::move(atPaint)); }

void TraceFirstPaint(QWidget& window, const std::string& what)
{
    OnFirstPaint(window, [what] { Trace(what + " " + std::to_string(ProcessAgeMs()) + " ms after process start"); });
}

} // namespace lodgeview
