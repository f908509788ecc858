#pragma once
// A clock for logic tests: time moves only when the test advances it (or logic waits), and the
// timers that fall due meanwhile tick in order of their due times.
#include "platform/Clock.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace lodgeview::test {

class FakeClock final : public Clock {
public:
    // start: the wall clock's time; elapsed: the reading of the clock's millisecond counter then,
    // as a machine's time since boot (tests of long runs start it near 2^31 or 2^32).
    explicit FakeClock(std::chrono::system_clock::time_point start = std::chrono::system_clock::time_point{} +
                                                                     std::chrono::hours(24 * 365 * 56),
                       std::chrono::milliseconds elapsed = {})
        : wall_(start - elapsed), elapsed_(elapsed)
    {}

    std::unique_ptr<ClockTimer> NewTimer(std::chrono::milliseconds interval, std::function<void()> timerTick) override
    {
        auto timer = std::make_unique<Timer>(*this, interval, std::move(timerTick));
        timers_.push_back(timer.get());
        return timer;
    }
    // Logic that waits lets time pass, with the ticks that fall due.
    void Wait(std::chrono::milliseconds duration) override
    {
        ++waits;
        Advance(duration);
    }
    std::chrono::system_clock::time_point Now() const override { return wall_ + elapsed_; }

    // Moves time on by `duration`, ticking each timer whenever its interval comes round.
    void Advance(std::chrono::milliseconds duration)
    {
        const std::chrono::milliseconds end = elapsed_ + duration;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* t : timers_) {
                if (t->active && t->due <= end && (!next || t->due < next->due))
                    next = t;
            }
            if (!next)
                break;
            elapsed_ = std::max(elapsed_, next->due);
            next->due = elapsed_ + next->interval;
            if (onTick)
                onTick(*next, next->interval);
            next->onTick();
        }
        elapsed_ = std::max(elapsed_, end);
    }
    std::chrono::milliseconds Elapsed() const { return elapsed_; }
    std::size_t Timers() const { return timers_.size(); }
    std::size_t ActiveTimers() const
    {
        return static_cast<std::size_t>(std::count_if(timers_.begin(), timers_.end(), [](const Timer* t) { return t->active; }));
    }

    int waits = 0;
    // Told of every tick before it runs, with Elapsed() at the tick's time.
    std::function<void(const ClockTimer& timer, std::chrono::milliseconds interval)> onTick;

private:
    struct Timer final : ClockTimer {
        Timer(FakeClock& c, std::chrono::milliseconds i, std::function<void()> t) : clock(c), interval(i), onTick(std::move(t)) {}
        ~Timer() override { clock.timers_.erase(std::find(clock.timers_.begin(), clock.timers_.end(), this)); }
        void Start() override
        {
            active = true;
            due = clock.elapsed_ + interval;
        }
        void Stop() override { active = false; }
        bool Active() const override { return active; }

        FakeClock& clock;
        std::chrono::milliseconds interval;
        std::function<void()> onTick;
        std::chrono::milliseconds due{0};
        bool active = false;
    };

    std::chrono::system_clock::time_point wall_;
    std::chrono::milliseconds elapsed_{0};
    std::vector<Timer*> timers_;
};

} // namespace lodgeview::test
