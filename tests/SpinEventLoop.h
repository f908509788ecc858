#pragma once
// Test helper: runs the Qt event loop until a condition holds or the time is up.
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>

namespace lodgeview::test {

// Returns done() at the end. The condition is checked every 10 ms; meanwhile the loop sleeps.
inline bool SpinUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    if (done())
        return true;
    const QDeadlineTimer deadline(timeout);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    return done();
}

// Runs the event loop while look() is called every 100 ms (a picture counted on the screen,
// say), until it returns more than `enough` or `watch` is over; returns the most it returned.
inline int MostSeenWithin(const std::function<int()>& look, int enough, std::chrono::milliseconds watch)
{
    int most = 0;
    auto nextLook = std::chrono::steady_clock::now();
    SpinUntil(
        [&] {
            if (std::chrono::steady_clock::now() >= nextLook) {
                most = std::max(most, look());
                nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
            }
            return most > enough;
        },
        watch);
    return most;
}

} // namespace lodgeview::test
