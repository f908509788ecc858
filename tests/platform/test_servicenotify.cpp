// The readiness message to the service manager: what arrives on the socket NOTIFY_SOCKET names
// (a path, or an abstract name), and nothing sent where no usable socket is named.
#include "platform/ServiceNotify.h"

#include "ScopedEnv.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace lodgeview {
namespace {

using test::ScopedEnv;
using test::TempFolder;

// A manager's end: a datagram socket bound to name ("@..." abstract); Receive gives the next
// datagram, or "" when none comes within a second.
class ManagerSocket {
public:
    explicit ManagerSocket(const std::string& name) : fd_(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.data(), name.size());
        if (name[0] == '@')
            address.sun_path[0] = '\0';
        bound_ = bind(fd_, reinterpret_cast<const sockaddr*>(&address),
                      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size())) == 0;
    }
    ~ManagerSocket() { close(fd_); }
    bool Bound() const { return bound_; }
    std::string Receive() const
    {
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, 1000) != 1)
            return "";
        char buffer[4096];
        const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
        return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : "";
    }

private:
    int fd_;
    bool bound_ = false;
};

TEST(ServiceNotify, ReachesThePathOrAbstractSocketNamed)
{
    TempFolder folder;
    const std::string expected = "MAINPID=" + std::to_string(getpid()) + "\nREADY=1";
    for (const std::string& name : {folder.Path("notify"), "@lodgeview-notify-" + std::to_string(getpid())}) {
        SCOPED_TRACE(name);
        ManagerSocket manager(name);
        ASSERT_TRUE(manager.Bound());
        ScopedEnv env("NOTIFY_SOCKET", name.c_str());
        EXPECT_TRUE(NotifyMainProcessReady());
        EXPECT_EQ(manager.Receive(), expected);
        EXPECT_TRUE(NotifyServiceManager("STATUS=menus loaded"));
        EXPECT_EQ(manager.Receive(), "STATUS=menus loaded");
    }
}

TEST(ServiceNotify, NothingSentWithoutAUsableSocket)
{
    TempFolder folder;
    const struct {
        const char* why;
        const char* value; // nullptr: unset
    } cases[] = {
        {"unset", nullptr},
        {"empty", ""},
        {"relative path", "notify"},
        {"only the abstract marker", "@"},
        {"nobody bound there", "/nonexistent/lodgeview/notify"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ScopedEnv env("NOTIFY_SOCKET", c.value);
        EXPECT_FALSE(NotifyMainProcessReady());
    }
    const std::string tooLong = folder.Path(std::string(sizeof(sockaddr_un::sun_path), 'n'));
    ScopedEnv env("NOTIFY_SOCKET", tooLong.c_str());
    EXPECT_FALSE(NotifyMainProcessReady());
}

} // namespace
} // namespace lodgeview
