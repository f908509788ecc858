#pragma once
// The UDP listener of the search: VOD servers announce themselves with datagrams to the
// announcement port, and only the sender's address matters. A background thread receives; each
// new sender is handed to the thread that made the listener (the user-interface thread), so
// the search's list is only ever touched there.
#include "platform/Worker.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace lodgeview::serverfinder {

// Largest datagram read; the rest of a longer one is dropped (the content is never used).
inline constexpr std::size_t kDatagramBuffer = 32768;
// Senders handed over per listening period. Every sender is kept up to this bound, so that peers
// announcing before the real server cannot crowd it out: every host of a /24 segment (254) fits.
// The bound keeps forged senders (UDP source addresses cost nothing to invent) from growing the
// list, and the threads and connections of the load question, without end; 256 candidates cost
// a few megabytes.
inline constexpr std::size_t kMaxSenders = 256;

class AnnouncementListener {
public:
    // Receives the sender's dotted IPv4 address, on the thread that made the listener.
    using SenderArrived = std::function<void(const std::string& sender)>;

    explicit AnnouncementListener(SenderArrived onSender) : onSender_(std::move(onSender)) {}
    ~AnnouncementListener() { Stop(); }
    AnnouncementListener(const AnnouncementListener&) = delete;
    AnnouncementListener& operator=(const AnnouncementListener&) = delete;

    // Listens on every local IPv4 address at port. Each sender is handed over once per period,
    // at most kMaxSenders of them. Throws std::runtime_error when the port cannot be bound.
    void Start(int port);
    // Ends the period within about 100 ms; senders not yet handed over are dropped.
    void Stop();

private:
    SenderArrived onSender_;
    int socket_ = -1;
    std::unique_ptr<Worker> worker_;
};

} // namespace lodgeview::serverfinder
