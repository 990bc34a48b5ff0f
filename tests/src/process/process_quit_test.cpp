// The client's quit also quits the application, posted to its thread.
// Once quit, the application runs no event loop again: this program holds
// no other test.

#include "server_fixture.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using ProcessQuit = ServerTest;

TEST_F(ProcessQuit, QuitActionEndsServingAndQuitsTheApplication)
{
    EXPECT_EQ(session({}), std::vector<std::string>{});
    QEventLoop loop;
    constexpr int not_quit = 99;
    QTimer::singleShot(std::chrono::milliseconds(loopback_client::patience), &loop, [&] { loop.exit(not_quit); });
    EXPECT_EQ(loop.exec(), 0);
}

} // namespace
