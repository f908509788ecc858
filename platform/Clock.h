#pragma once
// The time the player's logic runs on: repeating timers, a wait that keeps events flowing, and
// the wall clock of its time stamps. Logic holds a Clock, so that its tests advance time
// (tests/fakes/FakeClock.h) instead of sleeping; the programs use QtClock.
#include <chrono>
#include <functional>
#include <memory>

namespace lodgeview {

// A repeating timer, stopped when made. Ticks run on the user-interface thread; Start() on an
// active timer starts its interval anew.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
    void SetActive(bool active) { active ? Start() : Stop(); }
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::unique_ptr<ClockTimer> NewTimer(std::chrono::milliseconds interval, std::function<void()> onTick) = 0;
    // Returns after `duration`, having run the events (timers, input) that came meanwhile.
    virtual void Wait(std::chrono::milliseconds duration) = 0;
    virtual std::chrono::system_clock::time_point Now() const = 0;
};

// QTimer and a nested event loop. Needs a QCoreApplication on the calling thread.
class QtClock final : public Clock {
public:
    std::unique_ptr<ClockTimer> NewTimer(std::chrono::milliseconds interval, std::function<void()> onTick) override;
    void Wait(std::chrono::milliseconds duration) override;
    std::chrono::system_clock::time_point Now() const override { return std::chrono::system_clock::now(); }
};

} // namespace lodgeview
