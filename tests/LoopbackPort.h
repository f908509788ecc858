#pragma once
// Test fixture: a TCP port on 127.0.0.1 (a free one, or a given one that a stopped server left)
// in one of three states.
//  - closed (at construction): bound but not listening, so connections are refused at once;
//  - open (Open): listening, and a thread accepts and closes every connection;
//  - stalled (Stall): listening with a full backlog and never accepting. Linux drops the SYN
//    of a further connection, so the attempt hangs as towards a server that has gone.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace lodgeview::test {

class LoopbackPort {
public:
    // Port 0: the system picks a free one. A given port is taken over from a server that has
    // just closed it: its connections may hold the port for a moment (the substitute server
    // binds with SO_REUSEPORT, which its connections inherit), so the bind is tried again for
    // up to two seconds.
    explicit LoopbackPort(int port = 0) : port_(port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int reuse = 1;
        if (port != 0 && fd_ >= 0) {
            ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
            ::setsockopt(fd_, SOL_SOCKET, SO_REUSEPORT, &reuse, sizeof reuse);
        }
        sockaddr_in address = Address();
        socklen_t length = sizeof address;
        const auto bound = [&] { return ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0; };
        bool ok = fd_ >= 0 && bound();
        for (int attempt = 0; !ok && port != 0 && fd_ >= 0 && attempt < 100; ++attempt) {
            ::usleep(20000);
            ok = bound();
        }
        if (!ok || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot bind a loopback port");
        port_ = ntohs(address.sin_port);
        if (::pipe(wake_) != 0)
            throw std::runtime_error("cannot create a pipe");
    }
    ~LoopbackPort()
    {
        if (acceptor_.joinable()) {
            (void)!::write(wake_[1], "x", 1);
            acceptor_.join();
        }
        for (const int fd : {fd_, wake_[0], wake_[1]})
            ::close(fd);
        for (const int fd : stallers_)
            ::close(fd);
    }
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;

    void Open()
    {
        if (::listen(fd_, SOMAXCONN) != 0)
            throw std::runtime_error("cannot listen");
        acceptor_ = std::thread([this] {
            pollfd watched[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            while (::poll(watched, 2, -1) >= 0 && !(watched[1].revents & POLLIN)) {
                if (watched[0].revents & POLLIN) {
                    const int client = ::accept(fd_, nullptr, nullptr);
                    if (client >= 0)
                        ::close(client);
                }
            }
        });
    }

    // Fills the backlog with connections that complete; the first one that does not
    // complete within 200 ms shows the port is stalled.
    void Stall()
    {
        if (::listen(fd_, 0) != 0)
            throw std::runtime_error("cannot listen");
        for (int attempt = 0; attempt < 16; ++attempt) {
            const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            stallers_.push_back(client);
            const sockaddr_in address = Address();
            ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address);
            pollfd writable{client, POLLOUT, 0};
            if (::poll(&writable, 1, 200) == 0)
                return;
        }
        throw std::runtime_error("the backlog does not fill");
    }

    int port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    sockaddr_in Address() const
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port_));
        return address;
    }

private:
    int fd_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::thread acceptor_;
    std::vector<int> stallers_;
};

} // namespace lodgeview::test
