#pragma once
// Test helper for threads without an event loop: waits until a condition holds or the time is
// up, looking every 5 ms. Returns done() at the end.
#include <chrono>
#include <functional>
#include <thread>

namespace lodgeview::test {

inline bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace lodgeview::test
