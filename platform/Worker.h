#pragma once
// One background thread that runs jobs in the order they were posted. A job gets the worker's
// stop flag, to hand to what may block (HttpGet aborts its transfer when the flag is set), and
// hands its result back with PostResult: the result runs later on the thread that made the
// worker (the user-interface thread). A job that waits for that thread also watches the stop
// flag, so the destructor, which sets the flag and joins, cannot deadlock with it; a result may
// itself destroy the worker. Jobs get copies of the values they need, never objects the
// user-interface thread goes on changing.
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace lodgeview {

// Results waiting for the thread that made the worker. The hand-over goes through this queue
// under its own lock, so that every access to a result is ordered by a lock the thread
// sanitizer sees; Qt's event queue only carries the wake-up.
class ResultMailbox final : public QObject {
    Q_OBJECT
public:
    ~ResultMailbox() override { *alive_ = false; }
    void Put(std::function<void()> result);
    // A result may destroy the worker, and this mailbox with it; the rest are then dropped.
    Q_INVOKABLE void Drain();

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> results_;
    const std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class Worker {
public:
    using Job = std::function<void(const std::atomic<bool>& stopping)>;

    // Made on the thread that is to receive the results.
    Worker();
    // Sets the stop flag, drops the jobs not yet started and the results not yet delivered,
    // waits for the running job (which sees the flag) and joins the thread.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void Post(Job job);
    // From a job: runs result on the worker's owning thread, unless the worker is gone by then.
    void PostResult(std::function<void()> result);
    // Jobs posted and not yet finished.
    std::size_t Pending() const;
    // Blocks until no job is pending, at most timeout; true when none is. For tests, which
    // look at what the jobs did.
    bool WaitIdle(std::chrono::milliseconds timeout) const;

private:
    void Run();

    ResultMailbox mailbox_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    mutable std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::size_t running_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace lodgeview
