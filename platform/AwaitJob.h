#pragma once
// An exchange that a flow on the user-interface thread needs before it can go on (a seek the
// server must approve, a start's authorisation), run so that the window keeps answering.
#include "platform/Worker.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace lodgeview {

// Runs job on worker while the calling thread, the worker's owning thread, waits in an event
// loop of its own: its windows keep answering, so a handler may run meanwhile and the caller
// must find its state sound afterwards. Gives up after bound, counted from the call (the job
// may first wait its turn behind the worker's earlier jobs). Once the wait is over the job's
// abort flag is set: a job not yet begun is dropped, one under way watches the flag (an HTTP
// client does) and ends soon. Returns the job's result, or nothing when the bound passed first;
// an exception the job threw is thrown here.
template <typename Result>
std::optional<Result> AwaitJob(Worker& worker, std::chrono::milliseconds bound,
                               std::function<Result(const std::atomic<bool>& abort)> job)
{
    struct Awaited {
        std::optional<Result> result;
        std::exception_ptr error;
        bool done = false;
        QEventLoop* loop = nullptr; // the wait, while it lasts
    };
    const auto awaited = std::make_shared<Awaited>();
    const auto abort = std::make_shared<std::atomic<bool>>(false);
    worker.Post([&worker, job = std::move(job), abort, awaited](const std::atomic<bool>&) {
        if (*abort)
            return;
        std::optional<Result> result;
        std::exception_ptr error;
        try {
            result = job(*abort);
        } catch (...) {
            error = std::current_exception();
        }
        worker.PostResult([awaited, result = std::move(result), error] {
            awaited->result = result;
            awaited->error = error;
            awaited->done = true;
            if (awaited->loop)
                awaited->loop->quit();
        });
    });
    QEventLoop loop;
    awaited->loop = &loop;
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    loop.exec();
    awaited->loop = nullptr;
    *abort = true;
    if (!awaited->done)
        return std::nullopt;
    if (awaited->error)
        std::rethrow_exception(awaited->error);
    return awaited->result;
}

} // namespace lodgeview
