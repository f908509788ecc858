/*
 * Binds a UDP socket on every local IPv4 address and runs a receive loop on a Worker thread, which
 * passes each new sender's address back through PostResult to onSender_. Start calls Stop first,
 * so a second Start ends the earlier period, closes its socket and begins with an empty set of
 * seen senders. Stop resets the worker before it closes the socket, so the loop never polls a
 * closed descriptor.
 */
#include "serverfinder/AnnouncementListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <stdexcept>
#include <vector>

namespace lodgeview::serverfinder {
namespace {

// How often the receiving loop looks at the stop flag.
constexpr int kPollMs = 100;

} // namespace

void AnnouncementListener::Start(int port)
{
    Stop();
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        throw std::runtime_error(std::string("cannot open a UDP socket: ") + std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // errno is saved before close, because close may overwrite it.
        const int error = errno;
        ::close(s);
        throw std::runtime_error("cannot listen on UDP port " + std::to_string(port) + ": " + std::strerror(error));
    }
    socket_ = s;
    worker_ = std::make_unique<Worker>();
    Worker* worker = worker_.get(); // outlives its job: its destructor joins it
    // The job captures s by value rather than reading socket_, so it depends only on its own
    // socket.
    worker->Post([this, worker, s](const std::atomic<bool>& stopping) {
        std::vector<char> buffer(kDatagramBuffer);
        std::set<std::string> handedOver;
        while (!stopping) {
            pollfd ready{s, POLLIN, 0};
            // The 100 ms timeout lets the loop see the stop flag. A timeout (0) and an error (-1)
            // both just go round again.
            if (::poll(&ready, 1, kPollMs) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            // A datagram longer than the buffer is cut short. Only the sender is used, so the cut
            // part is never needed.
            if (::recvfrom(s, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length) < 0 ||
                from.sin_family != AF_INET)
                continue;
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
            // The set belongs to this job, so duplicates are filtered within one period. Once 256
            // senders are held, any further new sender is ignored.
            if (handedOver.size() < kMaxSenders && handedOver.insert(text).second)
                worker->PostResult([this, sender = std::string(text)] { onSender_(sender); });
        }
    });
}

void AnnouncementListener::Stop()
{
    // The worker is reset before the close, because the loop still polls s until it is joined.
    worker_.reset(); // joins the receiving loop
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
}

} // namespace lodgeview::serverfinder
