// The port a test hands to the process it starts: between the choice and
// the process's listening, which the device selection dialog makes seconds,
// another program of the same ctest run must not take it, and the process
// must be able to.

#include "support/loopback_client.h"

#include <gtest/gtest.h>

namespace {

TEST(UnusedLoopbackPort, OthersCannotTakeItWhileTheProcessServesThere)
{
    const uint16_t port = unused_loopback_port();
    ASSERT_NE(port, 0);

    const int other = bound_loopback_socket(port, false);
    EXPECT_LT(other, 0) << "another program's socket took port " << port;
    if (other >= 0)
        ::close(other);

    // Bound as the process binds its acceptor, it listens and is reached.
    const int server = bound_loopback_socket(port);
    ASSERT_GE(server, 0);
    ASSERT_EQ(::listen(server, 1), 0);
    EXPECT_TRUE(loopback_client(port).connected());
    ::close(server);
}

} // namespace
