#include "platform/thread_priority.h"
#include "support/eventually.h"
#include "threadex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sys/resource.h>

namespace {

using namespace std::chrono_literals;

// Loops until stopped; reports its own nice value once it runs.
class Looper : public quorvel::threadex {
public:
    ~Looper() override
    {
        stop = 1;
        join();
    }
    std::atomic<int> nice{1000};
    std::atomic<int> rounds{0};

protected:
    void run() override
    {
        nice = quorvel::platform::thread_nice(native_id());
        while (!stop)
            ++rounds, std::this_thread::sleep_for(1ms);
    }
};

class Once : public quorvel::threadex {
public:
    std::atomic<bool> ran{false};

protected:
    void run() override { ran = true; }
};

TEST(Threadex, JoinWithoutStartReturnsAtOnce)
{
    Once thread;
    thread.join();
    EXPECT_FALSE(thread.joinable());
    EXPECT_FALSE(thread.running);
}

TEST(Threadex, BodyThatReturnsStaysAttachedUntilJoined)
{
    Once thread;
    thread.start(quorvel::threadex::normal);
    EXPECT_TRUE(thread.joinable());
    ASSERT_TRUE(eventually([&] { return thread.ran && !thread.running; }));
    EXPECT_TRUE(thread.joinable());
    thread.join();
    EXPECT_FALSE(thread.joinable());
    EXPECT_FALSE(thread.running);
}

TEST(Threadex, StartClearsStopAndRunsUntilStopped)
{
    Looper thread;
    thread.stop = 1;
    thread.start(0);
    ASSERT_TRUE(eventually([&] { return thread.rounds > 0 && thread.running; }));
    thread.stop = 1;
    thread.join();
    EXPECT_FALSE(thread.running);
}

TEST(Threadex, DestroyingAStartedLoopEndsAndJoinsIt)
{
    auto thread = std::make_unique<Looper>();
    thread->start(quorvel::threadex::normal);
    ASSERT_TRUE(eventually([&] { return thread->running.load() != 0; }));
    thread.reset(); // must return, not hang or terminate
    SUCCEED();
}

TEST(Threadex, BaseDestructorJoinsAFinishedThreadEvenWhenStopWasSet)
{
    auto thread = std::make_unique<Once>();
    thread->start(0);
    // The body must be over before the derived part goes away.
    ASSERT_TRUE(eventually([&] { return thread->ran && !thread->running; }));
    thread->stop = 1;
    thread.reset(); // an attached thread would end the process here
    SUCCEED();
}

TEST(Threadex, RestartAfterJoin)
{
    Looper thread;
    for (int round = 0; round < 3; ++round) {
        thread.start(0);
        ASSERT_TRUE(eventually([&] { return thread.running.load() != 0; }));
        thread.stop = 1;
        thread.join();
    }
}

struct PriorityCase {
    int code;
    int nice;
};

class ThreadPriority : public ::testing::TestWithParam<PriorityCase> {};

TEST_P(ThreadPriority, CodeSetsNiceValue)
{
    const int process_nice = getpriority(PRIO_PROCESS, 0);
    const int expected = GetParam().code == 0 ? process_nice : GetParam().nice;
    if (expected < process_nice && geteuid() != 0)
        GTEST_SKIP() << "raising a priority needs privileges";
    Looper thread;
    thread.start(GetParam().code);
    ASSERT_TRUE(eventually([&] { return thread.nice != 1000; }));
    // The body may read its nice value before start() applied it; read it again.
    EXPECT_EQ(quorvel::platform::thread_nice(thread.native_id()), expected);
}

INSTANTIATE_TEST_SUITE_P(Codes, ThreadPriority,
                         ::testing::Values(PriorityCase{0, 0}, PriorityCase{1, -10}, PriorityCase{2, -5},
                                           PriorityCase{3, 0}, PriorityCase{4, 5}, PriorityCase{7, 0}));

} // namespace
