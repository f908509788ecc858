// The worker thread and the clock the player's logic runs on.
#include "fakes/FakeClock.h"
#include "platform/HandlerGuard.h"
#include "platform/Worker.h"
#include "SpinEventLoop.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace lodgeview {
namespace {

using namespace std::chrono_literals;

// Each job runs on the worker's thread and hands its result back through PostResult, which must
// run it on the thread that made the worker. The worker is destroyed only after all five results
// arrived, and they must come in posting order.
TEST(Worker, RunsJobsInOrderOffTheUiThreadAndPostsResultsBack)
{
    std::vector<int> results;
    std::vector<bool> onUiThread;
    QThread* const ui = QThread::currentThread();
    {
        Worker worker;
        for (int i = 0; i < 5; ++i) {
            worker.Post([&, i](const std::atomic<bool>&) {
                const bool offUi = QThread::currentThread() != ui;
                worker.PostResult([&, i, offUi] {
                    results.push_back(i);
                    onUiThread.push_back(offUi && QThread::currentThread() == ui);
                });
            });
        }
        ASSERT_TRUE(test::SpinUntil([&] { return results.size() == 5; }));
    }
    EXPECT_EQ(results, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(onUiThread, std::vector<bool>(5, true));
}

// The first result destroys the worker while a second result from the same job is already posted,
// so that second one must be dropped and ran stays at 1.
TEST(Worker, AResultMayEndItsOwnWorker)
{
    auto worker = std::make_unique<Worker>();
    Worker* const w = worker.get();
    int ran = 0;
    w->Post([&, w](const std::atomic<bool>&) {
        w->PostResult([&] {
            ++ran;
            worker.reset();
        });
        w->PostResult([&] { ++ran; });
    });
    ASSERT_TRUE(test::SpinUntil([&] { return worker == nullptr; }));
    // Keeps the event loop turning another 100 ms so that a dropped result would have had its
    // chance to run.
    test::SpinUntil([] { return false; }, 100ms);
    EXPECT_EQ(ran, 1);
}

// Each job loops until its stopping flag is set, so only the destructor can end the first one, and
// the two behind it must never start.
TEST(Worker, DestructionStopsTheRunningJobAndDropsTheRest)
{
    std::atomic<bool> sawStop{false};
    std::atomic<int> started{0};
    const auto begin = std::chrono::steady_clock::now();
    {
        Worker worker;
        for (int i = 0; i < 3; ++i) {
            worker.Post([&](const std::atomic<bool>& stopping) {
                ++started;
                while (!stopping)
                    std::this_thread::sleep_for(1ms);
                sawStop = true;
            });
        }
        while (started == 0)
            std::this_thread::sleep_for(1ms);
        // Pending is still 3 with one job started, so it counts the running job too.
        EXPECT_EQ(worker.Pending(), 3u);
    }
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(started, 1) << "jobs not yet started are dropped";
    // The two-second bound catches a destructor that waits on the looping job instead of setting
    // its flag.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
}

TEST(Worker, AFailingJobDoesNotEndTheWorker)
{
    std::atomic<bool> ranAfter{false};
    Worker worker;
    // The exception is caught on the worker's thread, and the next job must still run.
    worker.Post([](const std::atomic<bool>&) { throw std::runtime_error("broken reply"); });
    worker.Post([&](const std::atomic<bool>&) { ranAfter = true; });
    EXPECT_TRUE(test::SpinUntil([&] { return ranAfter.load(); }));
}

TEST(Worker, AResultNotYetDeliveredWhenTheWorkerGoesIsDropped)
{
    bool delivered = false;
    {
        Worker worker;
        std::atomic<bool> posted{false};
        worker.Post([&](const std::atomic<bool>&) {
            worker.PostResult([&] { delivered = true; });
            posted = true;
        });
        while (!posted)
            std::this_thread::sleep_for(1ms);
    }
    // Delivers anything already queued on this thread, so a result that outlived the worker would
    // set delivered here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

// Guarded hands the exception's what() text to the reporting callback. A thrown non-standard
// value, and a reporter that throws itself, must both be swallowed.
TEST(HandlerGuard, ReportsTheErrorAndNeverThrows)
{
    std::string shown;
    Guarded(
        "button", [] { throw std::runtime_error("reply is not well-formed XML"); },
        [&](const std::string& message) { shown = message; });
    EXPECT_EQ(shown, "reply is not well-formed XML");
    EXPECT_NO_THROW(Guarded("timer", [] { throw 42; }));
    EXPECT_NO_THROW(Guarded(
        "box", [] { throw std::runtime_error("a"); }, [](const std::string&) { throw std::runtime_error("box failed too"); }));
}

// Timers repeat until stopped: over 1000 ms the 500 ms timer ticks twice, and at 1000 ms both are
// due, the one created first ticking first. Wait lets timers run as Advance does, and Elapsed adds
// both spans, 1000 + 1000 = 2000 ms.
TEST(FakeClock, TimersTickInDueOrderAndWaitingLetsThemRun)
{
    test::FakeClock clock;
    std::vector<std::string> ticks;
    auto fast = clock.NewTimer(500ms, [&] { ticks.push_back("500"); });
    auto slow = clock.NewTimer(1000ms, [&] { ticks.push_back("1000"); });
    fast->Start();
    slow->Start();
    clock.Advance(1000ms);
    EXPECT_EQ(ticks, (std::vector<std::string>{"500", "500", "1000"})) << "ties tick in order of creation";
    ticks.clear();
    slow->Stop();
    clock.Wait(1000ms);
    EXPECT_EQ(ticks, (std::vector<std::string>{"500", "500"}));
    EXPECT_EQ(clock.Elapsed(), 2000ms);
}

} // namespace
} // namespace lodgeview
