#pragma once
// One background thread that runs jobs in the order they were posted. A job gets the worker's
// stop flag, to hand to what may block (HttpGet aborts its transfer when the flag is set), and
// posts its result to the user-interface thread with PostTo: nothing waits for that thread, so
// the destructor, which sets the flag and joins, never deadlocks with it. Jobs get copies of the
// values they need, never objects the user-interface thread goes on changing.
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace lodgeview {

class Worker {
public:
    using Job = std::function<void(const std::atomic<bool>& stopping)>;

    Worker();
    // Sets the stop flag, drops the jobs not yet started, waits for the running one (which sees
    // the flag) and joins the thread.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void Post(Job job);
    // Jobs posted and not yet finished.
    std::size_t Pending() const;

    // Runs fn on the thread of context, unless context is gone by then.
    template <typename Fn>
    static void PostTo(QObject* context, Fn&& fn)
    {
        QMetaObject::invokeMethod(context, std::forward<Fn>(fn), Qt::QueuedConnection);
    }

private:
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::size_t running_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace lodgeview
