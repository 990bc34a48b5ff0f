// The real display process on the simulated SLM against clients that never
// read, send texts of megabytes or flood the log, and a quit that meets
// serving as it begins.

#include "end_to_end_fixture.h"
#include "messages/time_messages.h"
#include "support/occurrences.h"

#include <signal.h>

#include <future>

namespace {

using LinkEndToEnd = EndToEnd;

// A million pings whose answers are never read: once an answer waited 10 s,
// nothing more is sent, while every ping is still executed and the memory
// stays bounded. A quit behind them ends the process in order; without one
// the process serves on as for a client that left.
TEST_F(LinkEndToEnd, AClientThatReadsNothingIsServedWithoutAnswersAndItsQuitEndsTheProcess)
{
    std::vector<uint8_t> pings;
    const std::vector<uint8_t> ping = sdk_client::frame_of(message_sync_time_request_v1());
    for (int i = 0; i < 1000000; ++i)
        pings.insert(pings.end(), ping.begin(), ping.end());
    const std::string timed_out = "for 10000 ms; nothing more is sent to it.";
    // Executing a million pings takes minutes under the sanitizers.
    constexpr auto executing = 5 * patience;
    for (const bool quits : {true, false}) {
        SCOPED_TRACE(quits ? "with a quit" : "leaving");
        pixolune_process& run = startOnSlm();
        auto sdk = configuredClient();
        ASSERT_TRUE(sdk);
        // Written while the process reads: blocks while it waits for the
        // answers to be taken.
        sdk->set_patience(executing);
        auto sending =
            std::async(std::launch::async, [&] { return sdk->send_frame(pings) && (!quits || sdk->quit()); });
        ASSERT_EQ(sending.wait_for(executing), std::future_status::ready);
        EXPECT_TRUE(sending.get());
        if (quits) {
            EXPECT_EQ(run.wait_exit(executing), 0);
        } else {
            EXPECT_TRUE(run.logged(timed_out, executing));
            sdk.reset();
            EXPECT_TRUE(run.logged("connection::serve(): listen failed.", executing));
            EXPECT_TRUE(run.running());
            if (residentSizeMeasuresTheProcess) {
                EXPECT_LT(status_bytes(run.pid(), "VmHWM:"), 1024 * mib);
            }
            run.signal(SIGTERM);
            EXPECT_EQ(exitCode(), 0);
        }
        const std::string log = run.log();
        EXPECT_EQ(occurrences(log, timed_out), 1u) << "one time-out line";
        std::vector<std::string> lines{timed_out};
        lines.insert(lines.end(), std::begin(orderedShutDown), std::end(orderedShutDown));
        EXPECT_TRUE(inOrder(log, lines)) << log;
    }
}

// Twenty configurations with an API name of 16 MiB: each name is logged cut
// at 1 KiB, with its length, and the log stays small.
TEST_F(LinkEndToEnd, AClientsTextsAreLoggedCut)
{
    pixolune_process& run = startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    const std::string name(size_t(16) << 20, 'n');
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(describe(sdk->configure(0, 2, 64, name)), "1920x1080 60Hz 8e-06") << i;
    const std::string log = run.log();
    EXPECT_LT(log.size(), mib);
    const std::string cut = "  API Name: " + name.substr(0, 1024) + "... (16777216 bytes in all)\n";
    EXPECT_EQ(occurrences(log, cut), 20u);
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

// A million frames of an unknown id, two error lines each while debug
// logging is on: the log file stops at 64 MiB with a line saying so, the
// errors that follow go to stderr, and serving goes on.
TEST_F(LinkEndToEnd, TheLogFileStopsGrowingAt64MiB)
{
    pixolune_process& run = startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    const std::vector<uint8_t> unknown{15, 0, 0, 0, 8, 0, 0, 0};
    std::vector<uint8_t> frames;
    for (int i = 0; i < 1000000; ++i)
        frames.insert(frames.end(), unknown.begin(), unknown.end());
    ASSERT_TRUE(sdk->send_frame(frames));
    // Answered once every frame before it was served.
    EXPECT_TRUE(sdk->ping());
    const std::string log = run.log();
    EXPECT_LE(log.size(), 64 * mib);
    EXPECT_GT(log.size(), 63 * mib);
    const std::string notice = "[WRN] The log file has reached its limit of 67108864 bytes; "
                               "further lines are not written, errors go to stderr.\n";
    ASSERT_GE(log.size(), notice.size());
    EXPECT_EQ(log.substr(log.size() - notice.size()), notice);
    EXPECT_NE(run.output().find("[ERR] connection::listen: Unknown message ID: [15]."), std::string::npos);
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
    EXPECT_EQ(run.log().size(), log.size());
}

// SIGTERM as serving begins: the seam makes serving begin 2 s after the quit
// hook is installed, and the quit reach the connection 4 s after it was asked
// for, when serving has accepted the client. The quit is not lost.
TEST_F(LinkEndToEnd, AQuitAskedForAsServingBeginsEndsTheProcess)
{
    environment = {"PIXOLUNE_QUIT_RACE_PAUSE_MS=2000"};
    pixolune_process& run = startOnSlm();
    ASSERT_TRUE(run.logged("Start the server...", patience));
    run.signal(SIGTERM);
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    EXPECT_TRUE(sdk->sees_end());
    EXPECT_EQ(exitCode(), 0);
    std::vector<std::string> lines{"Start the server...", "SIGTERM", "connection::serve(): Starting read thread."};
    lines.insert(lines.end(), std::begin(orderedShutDown), std::end(orderedShutDown));
    EXPECT_TRUE(inOrder(run.log(), lines)) << run.log();
}

} // namespace
