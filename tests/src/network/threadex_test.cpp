/*
 * Tests the thread wrapper through two bodies: Looper runs until its stop flag is set, and Once
 * returns at once. The tests check joining without a start, that a finished body stays joinable
 * until join(), that start() clears a stop set beforehand, and joining on destruction and
 * restarting after a join. They also check the names and nice values that start() gives the new
 * thread. Conditions met on the other thread are polled with eventually() rather than waited on
 * directly.
 */
#include "platform/thread_priority.h"
#include "support/eventually.h"
#include "threadex.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Loops until stopped; reports its own nice value once it runs.
class Looper : public quorvel::threadex {
public:
    // Stops and joins here, so that run(), which writes nice and rounds, has ended before these
    // members are destroyed.
    ~Looper() override
    {
        stop = 1;
        join();
    }
    // 1000 lies outside Linux's nice range of -20 to 19, so it means the body has not yet
    // reported.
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
    thread.start(quorvel::threadex::normal, "once");
    EXPECT_TRUE(thread.joinable());
    // running turns false when the body returns, yet joinable() stays true until join().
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
    // If start() did not clear this stop, the loop would exit before its first round and rounds
    // would stay 0.
    thread.start(0, "looper");
    ASSERT_TRUE(eventually([&] { return thread.rounds > 0 && thread.running; }));
    thread.stop = 1;
    thread.join();
    EXPECT_FALSE(thread.running);
}

TEST(Threadex, DestroyingAStartedLoopEndsAndJoinsIt)
{
    auto thread = std::make_unique<Looper>();
    thread->start(quorvel::threadex::normal, "looper");
    ASSERT_TRUE(eventually([&] { return thread->running.load() != 0; }));
    thread.reset(); // must return, not hang or terminate
    SUCCEED();
}

TEST(Threadex, BaseDestructorJoinsAFinishedThreadEvenWhenStopWasSet)
{
    auto thread = std::make_unique<Once>();
    thread->start(0, "once");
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
        thread.start(0, "looper");
        ASSERT_TRUE(eventually([&] { return thread.running.load() != 0; }));
        thread.stop = 1;
        thread.join();
    }
}

// What ps -L shows for a thread of this process.
std::string threadName(pid_t thread_id)
{
    // Linux keeps each thread's name in this file, cut to 15 bytes; so "sixteen-bytes-12" shows as
    // "sixteen-bytes-1".
    std::ifstream comm("/proc/self/task/" + std::to_string(thread_id) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

TEST(Threadex, StartedThreadCarriesItsNameCutToWhatLinuxKeeps)
{
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"link-reader", "link-reader"},
        {"fifteen-bytes-1", "fifteen-bytes-1"},
        {"sixteen-bytes-12", "sixteen-bytes-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        Looper thread;
        thread.start(quorvel::threadex::unchanged, c.given);
        // Named before start() returns, whatever the body does.
        EXPECT_EQ(threadName(thread.native_id()), c.shown);
    }
    // The starting thread keeps its own.
    EXPECT_EQ(threadName(pid_t(::syscall(SYS_gettid))), std::string(program_invocation_short_name).substr(0, 15));
}

struct PriorityCase {
    int code;
    int nice;
};

class ThreadPriority : public ::testing::TestWithParam<PriorityCase> {};

TEST_P(ThreadPriority, CodeSetsNiceValue)
{
    const int process_nice = getpriority(PRIO_PROCESS, 0);
    // Code 0 leaves the thread at the process's nice value; every other case expects the nice
    // value paired with its code in the list below.
    const int expected = GetParam().code == 0 ? process_nice : GetParam().nice;
    // Going below the process's nice value is refused without privileges, so unprivileged runs
    // skip those cases.
    if (expected < process_nice && geteuid() != 0)
        GTEST_SKIP() << "raising a priority needs privileges";
    Looper thread;
    thread.start(GetParam().code, "looper");
    // Waits until the body has stored its first reading in place of the 1000 sentinel.
    ASSERT_TRUE(eventually([&] { return thread.nice != 1000; }));
    // The body may read its nice value before start() applied it; read it again.
    EXPECT_EQ(quorvel::platform::thread_nice(thread.native_id()), expected);
}

INSTANTIATE_TEST_SUITE_P(Codes, ThreadPriority,
                         ::testing::Values(PriorityCase{0, 0}, PriorityCase{1, -10}, PriorityCase{2, -5},
                                           PriorityCase{3, 0}, PriorityCase{4, 5}, PriorityCase{7, 0}));

} // namespace
