#pragma once
// Test fixture: the substitute VOD server in-process on a free loopback port, with the sample
// clips the build generated (the test target defines LODGEVIEW_DEVSERVER_MEDIA) and the sample
// ad pictures or those of adFolder; stopped when destroyed.
//
// Between the server's deaths and returns the port keeps its number: Kill closes it (as a server
// process that was killed: connections are refused at once), Silence leaves a listener on it
// that never accepts (as a server that hangs or a network that swallows packets: a client runs
// into its connection time-out), and Revive starts a fresh server on it (with an empty request
// log and the faults cleared, as a restarted process).
#include "LoopbackPort.h"
#include "devserver/VodServer.h"

#include <memory>
#include <string>

namespace lodgeview::test {

class SampleVodServer {
public:
    explicit SampleVodServer(const std::string& adFolder = "") : adFolder_(adFolder) { Revive(); }
    ~SampleVodServer() { Kill(); }
    SampleVodServer(const SampleVodServer&) = delete;
    SampleVodServer& operator=(const SampleVodServer&) = delete;

    devserver::VodServer& server() { return *server_; }
    std::string portSuffix() const { return ":" + std::to_string(port_); }
    // "http://127.0.0.1:<port>" + path
    std::string Url(const std::string& path) const { return "http://127.0.0.1" + portSuffix() + path; }

    void Kill()
    {
        silent_.reset();
        if (server_)
            server_->Stop();
    }
    void Silence()
    {
        Kill();
        silent_ = std::make_unique<LoopbackPort>(port_);
        silent_->Stall();
    }
    void Revive()
    {
        Kill();
        devserver::ServerOptions options;
        options.port = port_;
        options.mediaFolder = LODGEVIEW_DEVSERVER_MEDIA;
        options.adFolder = adFolder_;
        server_.reset();
        server_ = std::make_unique<devserver::VodServer>(options);
        server_->Start();
        port_ = server_->Port();
    }

private:
    std::string adFolder_;
    int port_ = 0; // 0 until the first start picks one
    std::unique_ptr<devserver::VodServer> server_;
    std::unique_ptr<LoopbackPort> silent_;
};

} // namespace lodgeview::test
