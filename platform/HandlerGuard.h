#pragma once
// The boundary of every event handler (a Qt slot, a timer tick, a browser or media event): an
// exception must not leave it, since Qt cannot carry one back through its event loop. A user
// action passes onError to show the failure (the warning box); a timer's exchange passes none
// and fails quietly. Either way the failure is traced.
#include "platform/Trace.h"

#include <exception>
#include <functional>
#include <string>

namespace lodgeview {

using ErrorSink = std::function<void(const std::string& message)>;

template <typename Work>
void Guarded(const char* handler, Work&& work, const ErrorSink& onError = {}) noexcept
{
    std::string message;
    try {
        work();
        return;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "unknown error";
    }
    try {
        Trace(std::string(handler) + ": " + message);
        if (onError)
            onError(message);
    } catch (...) {
        // Reporting failed too (no memory, a broken display); the handler still ends normally.
    }
}

} // namespace lodgeview
