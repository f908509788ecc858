#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace lodgeview {

// Limits of one GET. A VOD server on the building's LAN answers within milliseconds with a few
// kilobytes; the limits only keep a dead, hung or hostile server from freezing the caller,
// whose thread waits for the reply, or from filling its memory.
struct HttpLimits {
    std::chrono::milliseconds connect{3000};
    std::chrono::milliseconds total{10000};
    // A longer body is a failed transfer, abandoned as soon as it passes the limit.
    std::size_t maxBody = std::size_t(1) << 20;
};

// The limits of an exchange that the user-interface thread waits for without letting events
// run (a seek's approval, the cartoon's address): the window does not answer meanwhile, so a
// server that has gone costs the guest at most 2 s. A server on the building's network answers
// within milliseconds.
inline constexpr HttpLimits kUserInterfaceLimits{std::chrono::milliseconds(1000), std::chrono::milliseconds(2000)};

// One GET of url as given (no re-encoding) with a client of its own: user agent
// "Mozilla/3.0 (compatible; Indy Library)", accept "text/html, */*", HTTP/1.1, no proxy,
// redirects not followed. Returns the body with leading and trailing blanks and control
// characters removed; "" on any failure (no connection, status other than 2xx, broken
// transfer, time-out, a body over the limit, abort). Setting *abort from another thread ends
// the transfer within about a second. Safe to call from several threads at once.
std::string HttpGet(const std::string& url, const HttpLimits& limits = {}, const std::atomic<bool>* abort = nullptr);

// The same GET, telling a reply that completed with an empty body from a failure: `completed`
// when the transfer ended without error with a 2xx status; `body` is what HttpGet returns.
struct HttpOutcome {
    bool completed = false;
    std::string body;
};
HttpOutcome HttpFetch(const std::string& url, const HttpLimits& limits = {}, const std::atomic<bool>* abort = nullptr);

// The HTTP seam of the logic that talks to the VOD server, so that it is tested headless.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual std::string Get(const std::string& url) = 0;
};

class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(HttpLimits limits = {}, const std::atomic<bool>* abort = nullptr) : limits_(limits), abort_(abort) {}
    std::string Get(const std::string& url) override { return HttpGet(url, limits_, abort_); }

private:
    HttpLimits limits_;
    const std::atomic<bool>* abort_;
};

} // namespace lodgeview
