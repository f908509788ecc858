/*
 * Qt timers and waits for the clock: each timer wraps a QTimer whose timeout runs the callback,
 * and Wait runs a nested event loop, so other events are handled during the wait.
 */
#include "platform/Clock.h"

#include <QEventLoop>
#include <QTimer>

namespace lodgeview {
namespace {

class QtClockTimer final : public ClockTimer {
public:
    QtClockTimer(std::chrono::milliseconds interval, std::function<void()> onTick)
    {
        timer_.setInterval(interval);
        // The QTimer is the context object, so the connection goes away when the timer is
        // destroyed with its owner.
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(onTick));
    }
    void Start() override { timer_.start(); }
    void Stop() override { timer_.stop(); }
    bool Active() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

} // namespace

std::unique_ptr<ClockTimer> QtClock::NewTimer(std::chrono::milliseconds interval, std::function<void()> onTick)
{
    return std::make_unique<QtClockTimer>(interval, std::move(onTick));
}

void QtClock::Wait(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace lodgeview
