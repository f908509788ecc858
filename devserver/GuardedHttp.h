#pragma once
// The HTTP server under the substitute VOD server: cpp-httplib's request handling behind limits of
// its own, so that no peer can hold the server, its threads or its memory.
//
// Every connection has a thread of its own, at most kConnections at once (later connections wait
// their turn), so a slow peer holds only itself. Before httplib sees a request, its head is read
// whole, within bounds; a head past one is refused at once, without reading the rest, and the
// connection closed:
//   414  the request line is longer than kRequestLine bytes with its line end;
//   431  a header line is longer than kHeaderLine bytes, there are more than kHeaderCount of them,
//        or more than kHeaderBytes in all;
//   408  the head is not complete kRequestTime after its first byte.
// A connection waits kIdleTime for a request and then closes quietly; the listening queue is long
// enough for many peers connecting at once. A request body (no endpoint takes one) is read up to
// kBody bytes, within the same time. Range fields are kept from httplib, whose ranged replies
// disagree with their bodies: the handlers find them among the request's headers and answer them
// themselves (ByteRange.h).
#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace lodgeview::devserver {

struct RequestLimits {
    static constexpr std::size_t kConnections = 256;
    static constexpr std::size_t kRequestLine = 8192;
    static constexpr std::size_t kHeaderLine = 8192;
    static constexpr std::size_t kHeaderCount = 100;
    static constexpr std::size_t kHeaderBytes = 32 * 1024;
    static constexpr std::size_t kBody = 64 * 1024;
    static constexpr std::chrono::seconds kRequestTime{5};
    static constexpr std::chrono::seconds kIdleTime{1};
    // A paused player stops reading its stream; the connection survives a pause this long.
    static constexpr std::chrono::seconds kWriteStall{300};
};

// The caller adds the handlers, binds with BindPort and listens with listen_after_bind.
class GuardedHttpServer final : public httplib::Server {
public:
    GuardedHttpServer();
    // The port bound (any free one for 0), or -1.
    int BindPort(const std::string& host, int port);

private:
    bool process_and_close_socket(socket_t sock) override;
};

} // namespace lodgeview::devserver
