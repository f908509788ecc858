#pragma once
// Test fixture: a raw-socket HTTP server on 127.0.0.1 that answers every request, whatever its
// path, with the hostile reply last set. Large and endless replies are generated as they are
// sent, never stored; every connection ends as soon as the client goes or the server is destroyed.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace lodgeview::test {

enum class Hostile {
    Gigabyte,            // 1 GiB body with its Content-Length
    GigabyteUnannounced, // 1 GiB body ended by closing, no length
    EndlessChunks,       // a chunked body that never ends
    Drip,                // a long announced body sent one byte per second
    EndlessHeader,       // a header line that never ends
    CutMidBody,          // closes after half of the announced body
    LongerThanAnnounced, // more body bytes than its Content-Length
    Body,                // status 200 with the body given to Reply
};

class HostileServer {
public:
    static constexpr unsigned long long kGigabyte = 1ull << 30;

    HostileServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::listen(listener_, 64) != 0)
            throw std::runtime_error("cannot listen on a loopback port");
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }
    ~HostileServer()
    {
        stop_ = true;
        acceptor_.join();
        for (std::thread& connection : connections_)
            connection.join();
        ::close(listener_);
    }
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    void Reply(Hostile behaviour, std::string body = {})
    {
        std::lock_guard<std::mutex> lock(mutex_);
        behaviour_ = behaviour;
        body_ = std::move(body);
    }
    // Body bytes sent over all connections so far.
    unsigned long long Sent() const { return sent_; }

private:
    static bool Readable(int fd, int ms)
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }

    void Accept()
    {
        while (!stop_) {
            if (!Readable(listener_, 50))
                continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                connections_.emplace_back([this, fd] {
                    Answer(fd);
                    ::close(fd);
                });
        }
    }

    // Sends all of data unless the client has gone or the server stops; false then.
    bool SendBytes(int fd, const char* data, std::size_t size, bool body = true)
    {
        while (size > 0 && !stop_) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= std::size_t(n);
            if (body)
                sent_ += std::size_t(n);
        }
        return size == 0;
    }
    bool Send(int fd, const std::string& text, bool body = true) { return SendBytes(fd, text.data(), text.size(), body); }

    // Sends count bytes of filler in pieces.
    bool Fill(int fd, unsigned long long count)
    {
        static const std::string piece(64 * 1024, 'A');
        for (; count > 0 && !stop_;) {
            const std::size_t n = std::size_t(std::min<unsigned long long>(count, piece.size()));
            if (!SendBytes(fd, piece.data(), n))
                return false;
            count -= n;
        }
        return count == 0;
    }

    // Reads the request's head; false when none arrives whole (64 KiB at most, 5 s).
    bool ReadHead(int fd)
    {
        std::string head;
        char buffer[4096];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 64 * 1024 && !stop_ &&
               std::chrono::steady_clock::now() < deadline) {
            if (!Readable(fd, 50))
                continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            head.append(buffer, std::size_t(n));
        }
        return head.find("\r\n\r\n") != std::string::npos;
    }

    void Answer(int fd)
    {
        if (!ReadHead(fd))
            return;
        Hostile behaviour;
        std::string body;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            behaviour = behaviour_;
            body = body_;
        }
        const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
        switch (behaviour) {
        case Hostile::Gigabyte:
            Send(fd, ok + "Content-Length: " + std::to_string(kGigabyte) + "\r\n\r\n", false) && Fill(fd, kGigabyte);
            break;
        case Hostile::GigabyteUnannounced:
            Send(fd, ok + "Connection: close\r\n\r\n", false) && Fill(fd, kGigabyte);
            break;
        case Hostile::EndlessChunks:
            if (Send(fd, ok + "Transfer-Encoding: chunked\r\n\r\n", false))
                while (Send(fd, std::string("10000\r\n"), false) && Fill(fd, 0x10000) && Send(fd, std::string("\r\n"), false)) {
                }
            break;
        case Hostile::Drip:
            if (Send(fd, ok + "Content-Length: 10000\r\n\r\n", false))
                while (Send(fd, "A") && !Readable(fd, 1000)) {
                }
            break;
        case Hostile::EndlessHeader:
            if (Send(fd, ok + "X-Padding: ", false))
                while (Send(fd, std::string(4096, 'x'), false)) {
                }
            break;
        case Hostile::CutMidBody:
            Send(fd, ok + "Content-Length: 200000\r\n\r\n", false) && Fill(fd, 100000);
            break;
        case Hostile::LongerThanAnnounced:
            Send(fd, ok + "Content-Length: 5\r\n\r\n", false) && Send(fd, "hello, and more than announced");
            break;
        case Hostile::Body:
            Send(fd, ok + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n", false) && Send(fd, body);
            break;
        }
        // Lets the client read to the end before the connection goes.
        ::shutdown(fd, SHUT_WR);
        while (!stop_ && Readable(fd, 50)) {
            char byte;
            if (::recv(fd, &byte, 1, 0) <= 0)
                break;
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<unsigned long long> sent_{0};
    std::mutex mutex_;
    Hostile behaviour_ = Hostile::Body;
    std::string body_;
    std::thread acceptor_;
    std::vector<std::thread> connections_; // touched by the acceptor only, joined after it
};

} // namespace lodgeview::test
