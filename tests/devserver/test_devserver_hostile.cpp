// The substitute VOD server against peers no terminal would be: slow and oversized requests,
// ranges outside the file, a request log flooded with long lines.
#include "DevServerFixture.h"
#include "TempFolder.h"

#include "devserver/GuardedHttp.h"
#include "platform/Text.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

namespace lodgeview::devserver::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using Limits = RequestLimits;

// A TCP connection to the server on loopback, for requests no well-behaved client sends.
class RawConnection {
public:
    // The descriptor is opened with SOCK_CLOEXEC so no child process started by a test (ffprobe,
    // for one) inherits it. A failed socket or connect only records a test failure; the object
    // still exists and later Send and ReceiveAll calls simply fail on the bad descriptor.
    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // htons and htonl put the port and the loopback address in network byte order, as connect
        // expects.
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // When socket() failed, fd_ < 0 short-circuits the test, so connect is never called with
        // -1.
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ADD_FAILURE() << "cannot connect to port " << port;
    }
    ~RawConnection() { ::close(fd_); }
    // Copying is deleted because the destructor closes fd_; two copies would close the same
    // descriptor twice.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // False once the server no longer takes bytes: closed, or not reading for `stall`.
    bool Send(const std::string& bytes, std::chrono::milliseconds stall = 2000ms)
    {
        // done counts the bytes the kernel has taken; the loop runs until every byte is taken or
        // the server stops taking them.
        for (std::size_t done = 0; done < bytes.size();) {
            pollfd ready{fd_, POLLOUT, 0};
            // poll returns 0 on time-out and -1 on error; both differ from 1. A server that stops
            // reading for `stall` therefore makes Send return false instead of blocking the test.
            if (::poll(&ready, 1, int(stall.count())) != 1)
                return false;
            // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, which would kill the whole
            // test process. MSG_DONTWAIT keeps send from blocking after poll has already said the
            // socket is writable.
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            // EAGAIN means the socket buffer filled between poll and send. That is no failure: the
            // loop polls again and retries from the same offset.
            if (n <= 0 && errno != EAGAIN)
                return false;
            // A negative n, which can only be the EAGAIN case here, adds nothing to done.
            done += n > 0 ? std::size_t(n) : 0;
        }
        return true;
    }

    // What the server sends until it closes the connection; "" plus a failure when it does not
    // close within `wait`.
    std::string ReceiveAll(std::chrono::milliseconds wait)
    {
        std::string received;
        // There is one deadline for the whole reception, not one per recv, so a server that
        // trickles bytes still has to close within `wait`.
        const auto deadline = Clock::now() + wait;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd ready{fd_, POLLIN, 0};
            // When the deadline passes, the bytes read so far are returned along with the recorded
            // failure, so callers still parse whatever came.
            if (left <= 0ms || ::poll(&ready, 1, int(left.count())) != 1) {
                ADD_FAILURE() << "the server kept the connection open";
                return received;
            }
            char buffer[65536];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            // recv returning 0 is the server's orderly close, which is the normal way out; an
            // error also ends the reception.
            if (n <= 0)
                return received;
            received.append(buffer, std::size_t(n));
        }
    }

private:
    int fd_;
};

struct RawReply {
    int status = 0;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

// Without a status line starting "HTTP/1.1 " or without a complete head, ParseReply returns status
// 0. Every status assertion then fails rather than reading garbage.
RawReply ParseReply(const std::string& text)
{
    RawReply reply;
    const std::size_t headEnd = text.find("\r\n\r\n");
    if (text.compare(0, 9, "HTTP/1.1 ") != 0 || headEnd == std::string::npos)
        return reply;
    // The three characters after "HTTP/1.1 " are the status code; anything that is not a number
    // leaves it at 0.
    reply.status = ReadInteger<int>(text.substr(9, 3)).value_or(0);
    // Parsing starts after the status line's CR LF. The loop stops at headEnd because the blank
    // line that ends the head begins with the last header's CR LF at that offset.
    for (std::size_t at = text.find("\r\n") + 2; at < headEnd;) {
        const std::size_t end = text.find("\r\n", at);
        const std::string line = text.substr(at, end - at);
        // Names are lowercased so that lookups such as "content-range" match whatever case the
        // server writes.
        std::string name = line.substr(0, line.find(':'));
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // The value starts at the first non-space after the colon. When a header repeats, the
        // later value overwrites the earlier one.
        reply.headers[name] = line.substr(line.find_first_not_of(' ', name.size() + 1));
        at = end + 2;
    }
    // Requests are sent with Connection: close and read until the close, so everything after the
    // blank line is this reply's body.
    reply.body = text.substr(headEnd + 4);
    return reply;
}

// An absent header reads as "(none)", so case tables can expect absence as an ordinary string.
std::string Header(const RawReply& reply, const std::string& name)
{
    const auto found = reply.headers.find(name);
    return found == reply.headers.end() ? "(none)" : found->second;
}

// Sends one more header line to each connection every two seconds until it is destroyed.
class HeaderDrip {
public:
    // The thread captures `connections` by reference, so the vector must outlive the drip. In the
    // test, `slow` is declared before `drip`, which makes the drip's destructor join the thread
    // before the connections close.
    explicit HeaderDrip(std::vector<std::unique_ptr<RawConnection>>& connections)
        : thread_([this, &connections] {
              for (int line = 0; !stop_; ++line) {
                  // The two-second pause is slept in 20 ms steps, so stop_ ends the thread within
                  // about 20 ms instead of up to two seconds.
                  for (auto pause = Clock::now() + 2s; !stop_ && Clock::now() < pause;)
                      std::this_thread::sleep_for(20ms);
                  for (auto& connection : connections)
                      connection->Send("X-Drip-" + std::to_string(line) + ": 1\r\n", 10ms);
              }
          })
    {}
    ~HeaderDrip()
    {
        // stop_ is set before the join so the loop sees it at its next check; the current round of
        // sends may still finish.
        stop_ = true;
        thread_.join();
    }

private:
    // The flag is atomic because the destructor writes it on one thread while the drip thread
    // reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Each slow client sends a request head with no closing blank line and then receives one new
// header every two seconds. A per-read idle time-out never fires on such a client; only the limit
// on the total time of a request can end it.
TEST_F(DevServerTest, SlowClientsDoNotLockOthersOut)
{
    constexpr int kSlowClients = 64;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < kSlowClients; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server_->Port()));
        // The head deliberately lacks the final CR LF, so the server keeps waiting for more
        // headers.
        slow.back()->Send("GET /ZUVU_MS/pc/movie.do HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    const auto started = Clock::now();
    const HeaderDrip drip(slow);
    // The pause lets the 64 connections settle on the server before the ordinary client asks.
    std::this_thread::sleep_for(300ms);

    httplib::Client client("127.0.0.1", server_->Port());
    client.set_connection_timeout(5s);
    client.set_read_timeout(5s);
    const auto asked = Clock::now();
    const auto page = client.Get("/ZUVU_MS/pc/movie.do");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // Under two seconds while all 64 slow connections are still held open, so they do not occupy
    // whatever serves new clients.
    EXPECT_LT(Clock::now() - asked, 2s);

    // Each slow client is answered 408 and let go when its time for the request is up.
    for (auto& connection : slow)
        EXPECT_EQ(ParseReply(connection->ReceiveAll(Limits::kRequestTime + 3s)).status, 408);
    // Measured from when the slow clients started, so this also bounds how late the 408s come,
    // more tightly than the 3 s ReceiveAll allows each one.
    EXPECT_LT(Clock::now() - started, Limits::kRequestTime + 2s);
}

TEST_F(DevServerTest, OversizedRequestHeadsAreRefused)
{
    // Builds count header lines, each exactly `length` bytes including its CR LF. For count 1 and
    // length 40: "X-0: " is 5 bytes, plus 33 'h', plus CR LF, gives 40. `length` must exceed the
    // name plus 2.
    const auto lines = [](std::size_t count, std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string name = "X-" + std::to_string(i) + ": ";
            text += name + std::string(length - name.size() - 2, 'h') + "\r\n";
        }
        return text;
    };
    // Request line and every header line as long as allowed, with their CR LF.
    const std::string longestLine = "GET /x?" + std::string(Limits::kRequestLine - 18, 'q') + " HTTP/1.1\r\n";
    // The first case sits exactly on every limit and gets past them to the 404 for the unknown /x.
    // Each other case goes one byte or one line beyond a single limit. The request line is
    // kRequestLine + 18 bytes, giving 414. The header cases give 431: one header line kHeaderLine
    // + 1 bytes, kHeaderCount + 1 lines, or kHeaderBytes / 4000 + 1 lines of 4000 bytes, which
    // exceeds kHeaderBytes.
    const struct {
        const char* name;
        std::string head;
        int status;
    } cases[] = {
        {"every limit reached", longestLine + lines(3, Limits::kHeaderLine) + lines(Limits::kHeaderCount - 3, 40) + "\r\n", 404},
        {"request line", "GET /x?" + std::string(Limits::kRequestLine, 'q') + " HTTP/1.1\r\n\r\n", 414},
        {"header line", "GET / HTTP/1.1\r\n" + lines(1, Limits::kHeaderLine + 1) + "\r\n", 431},
        {"header count", "GET / HTTP/1.1\r\n" + lines(Limits::kHeaderCount + 1, 20) + "\r\n", 431},
        {"headers in all", "GET / HTTP/1.1\r\n" + lines(Limits::kHeaderBytes / 4000 + 1, 4000) + "\r\n", 431},
    };
    // "GET /x?" (7 bytes) and " HTTP/1.1\r\n" (11 bytes) make the 18 subtracted above. This check
    // keeps the first case exactly at the limit.
    ASSERT_EQ(longestLine.size(), Limits::kRequestLine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh connection because the server answers a refused head and closes.
        RawConnection connection(server_->Port());
        connection.Send(c.head);
        EXPECT_EQ(ParseReply(connection.ReceiveAll(3s)).status, c.status);
    }

    // 100 MB of request line or of header lines: the server stops reading after a bounded
    // amount and closes the connection.
    for (const std::string& start : {std::string("GET /"), std::string("GET / HTTP/1.1\r\n")}) {
        SCOPED_TRACE(start);
        // "GET /" (5 bytes) is continued by 64 KiB of path with no line end. The 16-byte request
        // line is followed by 64 header lines of 1024 bytes, also 64 KiB per send.
        const std::string filler = start.size() > 5 ? lines(64, 1024) : std::string(65536, 'a');
        RawConnection connection(server_->Port());
        std::size_t sent = 0;
        // Sending stops when the server stops taking bytes, whether closed or stalled for 2 s, or
        // after 100 MiB (100 << 20 bytes). sent also counts the last filler, even when that one
        // was refused.
        for (bool taken = connection.Send(start); taken && sent < (100u << 20); sent += filler.size())
            taken = connection.Send(filler);
        // 16 MiB is a loose bound: kernel socket buffers take some bytes beyond what the server
        // itself reads.
        EXPECT_LT(sent, 16u << 20);
        // Drains the connection; ReceiveAll records a failure if the server has not closed within
        // 3 s.
        connection.ReceiveAll(3s);
    }
}

TEST_F(DevServerTest, RangeAnswersFollowTheFile)
{
    const std::string whole = lodgeview::test::ReadTestFile(kMedia + "/ad.ts");
    const std::size_t size = whole.size();
    const std::string total = "/" + std::to_string(size);
    // The index of the last byte; the table assumes ad.ts is not empty.
    const std::string last = std::to_string(size - 1);
    const std::string unsatisfiable = "bytes */" + std::to_string(size);
    const struct {
        std::string range; // "": none sent
        int status;
        std::string contentRange;
        std::string body;
    } cases[] = {
        {"", 200, "(none)", whole},
        {"bytes=188-375", 206, "bytes 188-375" + total, whole.substr(188, 188)},
        {"bytes=188-", 206, "bytes 188-" + last + total, whole.substr(188)},
        {"bytes=0-999999999", 206, "bytes 0-" + last + total, whole},
        {"bytes=-188", 206, "bytes " + std::to_string(size - 188) + "-" + last + total, whole.substr(size - 188)},
        {"bytes=-999999999", 206, "bytes 0-" + last + total, whole},
        {"BYTES = 1-2", 200, "(none)", whole}, // not the syntax: ignored
        {"bytes=999999999-", 416, unsatisfiable, ""},
        {"bytes=" + std::to_string(size) + "-", 416, unsatisfiable, ""},
        {"bytes=-0", 416, unsatisfiable, ""},
        {"bytes=99999999999999999999999-", 416, unsatisfiable, ""},
        {"bytes=0-,0-", 200, "(none)", whole}, // several ranges: the whole file
        {"bytes=0-1, 5-6", 200, "(none)", whole},
        {"bytes=5-1", 200, "(none)", whole}, // not a range: ignored
        {"bytes=abc", 200, "(none)", whole},
        {"bytes=-", 200, "(none)", whole},
        {"items=0-5", 200, "(none)", whole},
    };
    // Connection: close makes the server end the connection after the reply, so ReceiveAll returns
    // at EOF with exactly one reply.
    const auto ranged = [this](const std::string& target, const std::string& range) {
        RawConnection connection(server_->Port());
        connection.Send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                        (range.empty() ? "" : "Range: " + range + "\r\n") + "\r\n");
        return ParseReply(connection.ReceiveAll(3s));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        const RawReply reply = ranged("/media/ad.ts?ID_MOVIE=M1001", c.range);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(Header(reply, "content-range"), c.contentRange);
        // Content-Length must match the bytes actually sent, which is "0" for the empty 416
        // bodies.
        EXPECT_EQ(Header(reply, "content-length"), std::to_string(reply.body.size()));
        // EXPECT_TRUE rather than EXPECT_EQ, so a mismatch prints only a byte count instead of the
        // whole file.
        EXPECT_TRUE(reply.body == c.body) << reply.body.size() << " bytes";
    }
    // At POS=1 the stream to serve is empty, so the range is measured against zero bytes:
    // "bytes=0-" is unsatisfiable and the total is 0.
    const RawReply end = ranged("/media/movie.ts?ID_MOVIE=M1001&POS=1", "bytes=0-");
    EXPECT_EQ(end.status, 416) << "nothing to give from the clip's end";
    EXPECT_EQ(Header(end, "content-range"), "bytes */0");
}

TEST_F(DevServerTest, RequestLogAndItsAnswersAreBoundedInBytes)
{
    LogEntry entry;
    entry.path = "/x";
    entry.target = "/x?" + std::string(8000, 'q');
    // Each target is 8003 bytes ("/x?" plus 8000). Adding 1000 entries more than fit in kKeptBytes
    // forces the log to drop some.
    const long added = long(RequestLog::kKeptBytes / entry.target.size()) + 1000;
    for (long i = 0; i < added; ++i)
        server_->Log().Add(entry);
    const std::vector<LogEntry> kept = server_->Log().Entries();
    ASSERT_FALSE(kept.empty());
    // Only the targets are counted here, so this is a lower bound on what the log keeps in bytes.
    EXPECT_LE(kept.size() * entry.target.size(), RequestLog::kKeptBytes);
    // The newest entry's seq equals the number of Adds, so numbering goes on through the entries
    // that were dropped.
    EXPECT_EQ(kept.back().seq, added);
    // Consecutive seq numbers from front to back show that entries are dropped only from the
    // front.
    EXPECT_EQ(kept.back().seq - kept.front().seq + 1, long(kept.size())) << "the oldest go first";

    // The control endpoint answers a bounded piece at a time; since= walks through all of them.
    std::size_t lines = 0;
    long since = 0;
    // At most 100 pieces, so a since that never advanced would end the loop rather than hang it.
    for (int piece = 0; piece < 100; ++piece) {
        const auto answer = Get("/_control/log?since=" + std::to_string(since));
        ASSERT_TRUE(answer);
        // An empty answer means nothing comes after `since`: the walk is done.
        if (answer->body.empty())
            break;
        EXPECT_LE(answer->body.size(), RequestLog::kAnswerBytes);
        // The last line's seq is read from after its 7-character `{"seq":` prefix. The next
        // request asks only for entries after it.
        const std::size_t lastLine = answer->body.rfind("{\"seq\":");
        since = ReadInteger<long>(answer->body.substr(lastLine + 7), IntegerSyntax().Prefix()).value();
        // Each entry is one line, so newlines count entries across all pieces.
        lines += std::size_t(std::count(answer->body.begin(), answer->body.end(), '\n'));
    }
    EXPECT_EQ(lines, kept.size());
    EXPECT_EQ(since, added);
}

} // namespace
} // namespace lodgeview::devserver::test
