/*
 * Worker's thread takes jobs from a mutex-guarded queue and runs each one under Guarded. Results
 * go into the ResultMailbox, which a queued Qt call drains on its owning thread. Run, Post and the
 * destructor share stopping_, jobs_ and running_ under one mutex, which Pending and WaitIdle read.
 */
#include "platform/Worker.h"

#include "platform/HandlerGuard.h"

namespace lodgeview {

void ResultMailbox::Put(std::function<void()> result)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        results_.push_back(std::move(result));
    }
    // There is one queued Drain per result; a Drain that finds the queue already emptied by an
    // earlier one returns at once.
    QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
}

void ResultMailbox::Drain()
{
    // The flag is copied first: when a result destroys the mailbox, this copy reads false and the
    // loop stops without touching members.
    const std::shared_ptr<const bool> alive = alive_;
    for (;;) {
        std::function<void()> result;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (results_.empty())
                return;
            result = std::move(results_.front());
            results_.pop_front();
        }
        Guarded("worker result", result);
        if (!*alive)
            return;
    }
}

Worker::Worker() : thread_([this] { Run(); }) {}

Worker::~Worker()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void Worker::Post(Job job)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_)
            return;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void Worker::PostResult(std::function<void()> result) { mailbox_.Put(std::move(result)); }

std::size_t Worker::Pending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size() + running_;
}

bool Worker::WaitIdle(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, timeout, [this] { return jobs_.empty() && running_ == 0; });
}

void Worker::Run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            running_ = 1;
        }
        // The job runs outside the lock, so Post, Pending and the destructor are not held up while
        // it runs.
        Guarded("worker job", [&] { job(stopping_); });
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = 0;
        if (jobs_.empty())
            idle_.notify_all();
    }
}

} // namespace lodgeview
