// The request that brings a running player to the front, over its local socket. The socket
// lives in the temporary folder, here one of the test's own, so that a player elsewhere on the
// machine (another test's) stays out.
#include "platform/PlayerFront.h"

#include "ScopedEnv.h"
#include "SpinEventLoop.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace lodgeview {
namespace {

using test::SpinUntil;

TEST(PlayerFront, RequestReachesTheListeningPlayerOnly)
{
    const test::TempFolder folder;
    const test::ScopedEnv tmpdir("TMPDIR", folder.path().c_str());
    EXPECT_FALSE(RequestPlayerToFront(200)) << "no player listens yet";

    int requests = 0;
    PlayerFrontListener player([&] { ++requests; });
    ASSERT_TRUE(player.Listen());
    EXPECT_TRUE(RequestPlayerToFront());
    EXPECT_TRUE(SpinUntil([&] { return requests == 1; }));

    // A second player finds the first one listening and does not take over its socket.
    int secondRequests = 0;
    PlayerFrontListener second([&] { ++secondRequests; });
    EXPECT_FALSE(second.Listen());
    EXPECT_TRUE(SpinUntil([&] { return requests == 2; }));
    EXPECT_EQ(secondRequests, 0);
}

} // namespace
} // namespace lodgeview
