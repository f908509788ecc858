#include "devserver/GuardedHttp.h"

#include "platform/AsciiText.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lodgeview::devserver {
namespace {

using Clock = std::chrono::steady_clock;
using Limits = RequestLimits;
using namespace std::chrono_literals;

// After a refusal the peer may still be sending; reading this much for this long more lets the
// refusal reach it before the connection is reset.
constexpr std::size_t kLingerBytes = 64 * 1024;
constexpr auto kLingerTime = 500ms;
// A refusal waits no longer than this for the peer to take it.
constexpr auto kRefusalStall = 1s;
constexpr std::size_t kReceiveChunk = 16 * 1024;

// One thread per connection, at most `limit` at once; further connections wait in arrival order.
class ConnectionThreads final : public httplib::TaskQueue {
public:
    explicit ConnectionThreads(std::size_t limit) : limit_(limit) {}

    void enqueue(std::function<void()> connection) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_ == limit_) {
            waiting_.push_back(std::move(connection));
            return;
        }
        ++running_;
        std::thread(&ConnectionThreads::Run, this, std::move(connection)).detach();
    }

    // Returns once every connection has been served; httplib then deletes the queue.
    void shutdown() override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return running_ == 0; });
    }

private:
    void Run(std::function<void()> connection)
    {
        for (;;) {
            connection();
            std::lock_guard<std::mutex> lock(mutex_);
            if (waiting_.empty()) {
                --running_;
                // Under the lock, so that shutdown() returns only after this thread is done with
                // the queue.
                done_.notify_all();
                return;
            }
            connection = std::move(waiting_.front());
            waiting_.pop_front();
        }
    }

    const std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::size_t running_ = 0;
    std::deque<std::function<void()>> waiting_;
};

bool IsRangeField(std::string_view line)
{
    constexpr std::string_view kName = "range:";
    return line.size() > kName.size() && EqualsIgnoringAsciiCase(line.substr(0, kName.size()), kName);
}

std::string FieldValue(std::string_view line)
{
    line.remove_prefix(line.find(':') + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    return std::string(TrimBlanks(line));
}

// The connection's stream as httplib reads and writes it. ReadHead takes each request's head off
// the socket and checks it; httplib then reads that head, stripped of its Range fields, and then
// the socket, within the request's time and body limit.
class RequestStream final : public httplib::Stream {
public:
    enum class Head { Ready, Closed, Refused };

    RequestStream(int fd, const std::atomic<int>& listener) : fd_(fd), listener_(listener) {}

    Head ReadHead()
    {
        std::string raw = pending_.substr(taken_); // what the peer sent beyond the last request
        pending_.clear();
        taken_ = 0;
        ranges_.clear();
        if (raw.empty() && !(Wait(POLLIN, Clock::now() + Limits::kIdleTime) && Receive(raw)))
            return Head::Closed;
        deadline_ = Clock::now() + Limits::kRequestTime;

        std::string head;
        std::size_t lineStart = 0;
        std::size_t headerLines = 0;
        std::size_t headerBytes = 0;
        for (bool requestLine = true;;) {
            const std::size_t newline = raw.find('\n', lineStart);
            if (newline == std::string::npos) {
                // The line so far, and its end still to come.
                const std::size_t partial = raw.size() - lineStart + 1;
                if (requestLine && partial > Limits::kRequestLine)
                    return Refuse(414, "URI Too Long");
                if (!requestLine && (partial > Limits::kHeaderLine || headerBytes + partial > Limits::kHeaderBytes))
                    return Refuse(431, "Request Header Fields Too Large");
                if (!Wait(POLLIN, deadline_))
                    return Stopping() ? Head::Closed : Refuse(408, "Request Timeout");
                if (!Receive(raw))
                    return Head::Closed;
                continue;
            }
            const std::string_view line(raw.data() + lineStart, newline + 1 - lineStart);
            lineStart = newline + 1;
            if (requestLine) {
                if (line.size() > Limits::kRequestLine)
                    return Refuse(414, "URI Too Long");
                requestLine = false;
            } else if (line == "\r\n") {
                pending_ = head.append(line).append(raw, lineStart);
                bodyLeft_ = Limits::kBody;
                return Head::Ready;
            } else {
                headerBytes += line.size();
                if (line.size() > Limits::kHeaderLine || ++headerLines > Limits::kHeaderCount ||
                    headerBytes > Limits::kHeaderBytes)
                    return Refuse(431, "Request Header Fields Too Large");
                if (IsRangeField(line)) {
                    ranges_.push_back(FieldValue(line));
                    continue;
                }
            }
            head.append(line);
        }
    }

    void RestoreRanges(httplib::Request& request) const
    {
        for (const std::string& value : ranges_)
            request.headers.emplace("Range", value);
    }

    // After a refusal: stops sending and reads a little of what the peer still sends, so that the
    // refusal reaches it instead of a reset.
    void Linger()
    {
        ::shutdown(fd_, SHUT_WR);
        const auto until = Clock::now() + kLingerTime;
        char sink[kReceiveChunk];
        for (std::size_t drained = 0; drained < kLingerBytes && Wait(POLLIN, until);) {
            const ssize_t n = ::recv(fd_, sink, sizeof sink, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return;
            drained += n > 0 ? std::size_t(n) : 0;
        }
    }

    bool is_readable() const override { return taken_ < pending_.size() || Wait(POLLIN, deadline_); }
    bool is_writable() const override { return Wait(POLLOUT, Clock::now() + Limits::kWriteStall); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (taken_ < pending_.size()) {
            const std::size_t n = std::min(size, pending_.size() - taken_);
            std::memcpy(ptr, pending_.data() + taken_, n);
            taken_ += n;
            return ssize_t(n);
        }
        for (;;) {
            if (bodyLeft_ == 0 || !Wait(POLLIN, deadline_))
                return -1;
            const ssize_t n = ::recv(fd_, ptr, std::min(size, bodyLeft_), MSG_DONTWAIT);
            if (n > 0)
                bodyLeft_ -= std::size_t(n);
            if (n >= 0 || (errno != EAGAIN && errno != EINTR))
                return n;
        }
    }

    ssize_t write(const char* ptr, size_t size) override { return Send(ptr, size, Clock::now() + Limits::kWriteStall); }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
    socket_t socket() const override { return fd_; }

private:
    bool Stopping() const { return listener_ == INVALID_SOCKET; }

    // True when the socket is ready before the deadline; reading gives up early when the server
    // stops.
    bool Wait(short events, Clock::time_point deadline) const
    {
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left <= 0ms || (events == POLLIN && Stopping()))
                return false;
            pollfd ready{fd_, events, 0};
            const int n = ::poll(&ready, 1, int(std::min<std::chrono::milliseconds>(left, 100ms).count()));
            if (n > 0)
                return true;
            if (n < 0 && errno != EINTR)
                return false;
        }
    }

    // Appends what the peer sent; false at its end or on an error.
    bool Receive(std::string& into)
    {
        char buffer[kReceiveChunk];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            into.append(buffer, std::size_t(n));
        return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
    }

    ssize_t Send(const char* ptr, std::size_t size, Clock::time_point deadline)
    {
        for (;;) {
            if (!Wait(POLLOUT, deadline))
                return -1;
            const ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0 || (errno != EAGAIN && errno != EINTR))
                return n;
        }
    }

    Head Refuse(int status, const char* reason)
    {
        const std::string reply =
            "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        Send(reply.data(), reply.size(), Clock::now() + kRefusalStall);
        return Head::Refused;
    }

    void Address(bool peer, std::string& ip, int& port) const
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        auto* any = reinterpret_cast<sockaddr*>(&address);
        char text[INET6_ADDRSTRLEN] = {};
        port = 0;
        if ((peer ? ::getpeername(fd_, any, &length) : ::getsockname(fd_, any, &length)) == 0) {
            if (address.ss_family == AF_INET) {
                const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
                ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
                port = ntohs(v4->sin_port);
            } else if (address.ss_family == AF_INET6) {
                const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
                ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
                port = ntohs(v6->sin6_port);
            }
        }
        ip = text;
    }

    const int fd_;
    const std::atomic<int>& listener_; // the server's listening socket, INVALID_SOCKET once it stops
    std::string pending_;              // for httplib: the current head, then what followed it
    std::size_t taken_ = 0;
    std::size_t bodyLeft_ = 0;
    Clock::time_point deadline_;
    std::vector<std::string> ranges_;
};

} // namespace

GuardedHttpServer::GuardedHttpServer()
{
    new_task_queue = [] { return new ConnectionThreads(Limits::kConnections); };
}

int GuardedHttpServer::BindPort(const std::string& host, int port)
{
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    // httplib listens with a queue of five; a longer one keeps peers that connect at once from
    // waiting out a retransmission.
    if (bound > 0)
        ::listen(svr_sock_, SOMAXCONN);
    return bound > 0 ? bound : -1;
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock)
{
    RequestStream stream(sock, svr_sock_);
    for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
        const RequestStream::Head head = stream.ReadHead();
        if (head == RequestStream::Head::Refused)
            stream.Linger();
        if (head != RequestStream::Head::Ready)
            break;
        bool closed = false;
        const auto restoreRanges = [&stream](httplib::Request& request) { stream.RestoreRanges(request); };
        if (!process_request(stream, left == 1, closed, restoreRanges) || closed)
            break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
}

} // namespace lodgeview::devserver
