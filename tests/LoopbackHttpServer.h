#pragma once
// Test fixture: a real HTTP server on 127.0.0.1 and a free port, serving from its own thread
// until destroyed.
#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace lodgeview::test {

class LoopbackHttpServer {
public:
    LoopbackHttpServer()
    {
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0)
            throw std::runtime_error("cannot bind a loopback port");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The server library sets up its request parser lazily, on the first request, in whichever
        // worker thread serves it. One request answered before any test's request gives every
        // later worker a visible order after that set-up, so ThreadSanitizer does not take the
        // library's own initialisation for a race between two workers.
        httplib::Client("127.0.0.1", port_).Get("/");
    }
    ~LoopbackHttpServer()
    {
        server_.stop();
        thread_.join();
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    httplib::Server& server() { return server_; }
    int port() const { return port_; }
    std::string portSuffix() const { return ":" + std::to_string(port_); }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace lodgeview::test
