// How serving on the process loop thread ends: by the client, by the tray's
// quit before, during and after serving, with and without the announced
// quit. Nothing here crosses threads through Qt, so that it can run under
// ThreadSanitizer.

#include "server_fixture.h"

#include "support/captured_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using ServerThreads = ServerTest;

// The time field of a reply 140.
uint64_t clock_of(const bytes& reply)
{
    uint64_t time = 0;
    for (int i = 0; i < 8; ++i)
        time |= uint64_t(reply.at(8 + i)) << (8 * i);
    return time;
}

TEST_F(ServerThreads, ClockAnswersIncreaseStrictly)
{
    startServing();
    const auto client = connect_when_listening(port);
    ASSERT_TRUE(client->connected());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(client->write(frame(150)));
    ASSERT_TRUE(client->write(quit_frame()));
    const std::vector<bytes> replies = read_reply_frames(*client);
    EXPECT_EQ(servingResult(), 0);
    ASSERT_EQ(replies.size(), 3u);
    uint64_t before = 0;
    for (const bytes& reply : replies) {
        EXPECT_EQ(describe(reply), "140");
        EXPECT_GT(clock_of(reply), before);
        before = clock_of(reply);
    }
}

struct AnnounceCase {
    const char* name;
    std::vector<bytes> frames;
    std::vector<std::string> replies;
};

// The client stops writing and the tray quits once every frame was executed
// (serving logs that nothing more can arrive).
TEST_F(ServerThreads, TraysQuitAnnouncesTheQuitOnlyAfterAction2WasLast)
{
    const std::vector<AnnounceCase> cases = {
        {"30 with action 2, then the tray's quit", {frame(30, wire().u8(2))}, {"160"}},
        {"30 with action 2 and 150, then the tray's quit", {frame(30, wire().u8(2)), frame(150)}, {"140"}},
        {"nothing, then the tray's quit", {}, {}},
    };
    captured_log log("process_server_threads_test");
    for (const AnnounceCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(log.restart());
        startServing();
        const auto client = connect_when_listening(port);
        ASSERT_TRUE(client->connected());
        for (const bytes& f : c.frames)
            ASSERT_TRUE(client->write(f));
        client->finish_writing();
        ASSERT_TRUE(log.eventually_logged("connection::serve(): listen failed."));
        EXPECT_TRUE(tray->quitHook()());
        EXPECT_EQ(read_replies(*client), c.replies);
        EXPECT_EQ(servingResult(), 0);
    }
}

// The tray's quit may come at any moment once the hook is installed, also
// before serving listens; it always ends serving without a client.
TEST_F(ServerThreads, TraysQuitBeforeAnyClientEndsServingWith1)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        SCOPED_TRACE(attempt);
        startServing();
        // Asked as often as possible, so that it often comes right after the
        // hook was installed, before serving listens.
        const auto deadline = std::chrono::steady_clock::now() + loopback_client::patience;
        while (!tray->quitHook()() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_EQ(servingResult(), 1);
        // Withdrawn with the connection: a later quit does nothing.
        EXPECT_FALSE(tray->quitHook()());
    }
}

TEST_F(ServerThreads, TraysQuitAfterServingDoesNothing)
{
    startServing();
    const auto client = connect_when_listening(port);
    ASSERT_TRUE(client->write(quit_frame()));
    EXPECT_TRUE(client->sees_end());
    EXPECT_EQ(servingResult(), 0);
    EXPECT_FALSE(tray->quitHook()());
}

} // namespace
