/*
 * Tests QuitHook, which holds at most one callback: calling the hook runs it and returns true when
 * one is installed and returns false otherwise, and withdraw must not return while a call is still
 * running. The last test races install and withdraw against calls from another thread.
 */
#include "tray/quit_hook.h"

#include "support/eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(QuitHook, CalledOnlyWhileInstalled)
{
    QuitHook hook;
    int calls = 0;
    // Before install the call answers false and runs nothing.
    EXPECT_FALSE(hook());
    hook.install([&] { ++calls; });
    EXPECT_TRUE(hook());
    EXPECT_EQ(calls, 1);
    hook.withdraw();
    EXPECT_FALSE(hook());
    EXPECT_EQ(calls, 1);
}

TEST(QuitHook, WithdrawingWaitsForARunningCall)
{
    QuitHook hook;
    std::mutex orderMutex;
    std::vector<std::string> order;
    auto note = [&](const char* event) {
        std::lock_guard<std::mutex> lock(orderMutex);
        order.push_back(event);
    };
    std::atomic<bool> inHook{false}, withdrawing{false};
    hook.install([&] {
        inHook = true;
        // The callback holds on until the serving thread has set withdrawing, so withdraw is
        // called while this callback still runs.
        ASSERT_TRUE(eventually([&] { return withdrawing.load(); }));
        // Give the serving thread the chance to reach the lock first.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        note("hook ends");
    });
    std::thread serving([&] {
        ASSERT_TRUE(eventually([&] { return inHook.load(); }));
        withdrawing = true;
        hook.withdraw();
        note("withdrawn");
    });
    EXPECT_TRUE(hook());
    serving.join();
    // "withdrawn" can come second only if withdraw waited for the callback to return.
    EXPECT_EQ(order, (std::vector<std::string>{"hook ends", "withdrawn"}));
}

TEST(QuitHook, InstallWithdrawAndCallFromTwoThreads)
{
    QuitHook hook;
    std::atomic<int> calls{0};
    std::thread serving([&] {
        for (int i = 0; i < 2000; ++i) {
            hook.install([&] { ++calls; });
            hook.withdraw();
        }
    });
    int answered = 0;
    for (int i = 0; i < 2000; ++i)
        answered += hook() ? 1 : 0;
    serving.join();
    // Every true answer must match exactly one run of the callback; a true without a run, or a run
    // without a true, breaks the equality.
    EXPECT_EQ(calls.load(), answered);
}

} // namespace
