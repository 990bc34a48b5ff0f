// The upload budget bounds the sum of the reserved bytes: reservations wait
// for the room that uploads give back, and a load larger than the whole
// bound is admitted alone, once nothing else is reserved. Each wait first
// asks for the memory kept idle.

#include "data/pixel_block_pool.h"
#include "data/upload_budget.h"
#include "support/eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

namespace {

using namespace std::chrono_literals;

TEST(UploadBudgetTest, ReservationsWaitForRoomThatGivingBackMakes)
{
    std::atomic<int> short_{0};
    UploadBudget budget(100, [&] { ++short_; });
    budget.reserve(60);
    budget.reserve(40);
    budget.reserve(0);
    EXPECT_EQ(short_, 0) << "what fits waits for nothing";

    std::future<void> waiting = std::async(std::launch::async, [&] { budget.reserve(50); });
    // The thread may start late on a loaded machine: wait for it to ask.
    EXPECT_TRUE(eventually([&] { return short_ == 1; })) << "the idle memory is asked for before the wait";
    EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout) << "no room while 100 of 100 are reserved";
    budget.giveBack(40);
    EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout) << "40 given back are too few for 50";
    budget.giveBack(60);
    ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(budget.reserved(), 50u);
}

TEST(UploadBudgetTest, ALoadLargerThanTheBoundIsAdmittedAloneOnceNothingElseIsReserved)
{
    UploadBudget budget(100);
    budget.reserve(150);
    EXPECT_EQ(budget.reserved(), 150u) << "nothing else was reserved";
    std::future<void> small = std::async(std::launch::async, [&] { budget.reserve(10); });
    EXPECT_EQ(small.wait_for(50ms), std::future_status::timeout) << "the large load holds the whole bound";
    budget.giveBack(150);
    ASSERT_EQ(small.wait_for(10s), std::future_status::ready);

    std::future<void> large = std::async(std::launch::async, [&] { budget.reserve(150); });
    EXPECT_EQ(large.wait_for(50ms), std::future_status::timeout) << "it waits while anything is reserved";
    budget.giveBack(10);
    ASSERT_EQ(large.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(budget.reserved(), 150u);
}

TEST(UploadBudgetTest, TheProcessBudgetShortOfRoomGivesTheIdlePixelBlocksBackFirst)
{
    PixelBlockPool& pool = processPixelBlocks();
    pool.giveBack(pool.take(4096));
    ASSERT_GT(pool.idleBytes(), 0u);
    UploadBudget& budget = processUploadBudget();
    const size_t whole = size_t(512) << 20;
    budget.reserve(whole);
    EXPECT_GT(pool.idleBytes(), 0u) << "room to spare keeps them";
    std::future<void> waiting = std::async(std::launch::async, [&] { budget.reserve(1); });
    EXPECT_TRUE(eventually([&] { return pool.idleBytes() == 0; })) << "short of room gives them back";
    EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout);
    budget.giveBack(whole);
    ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
    budget.giveBack(1);
}

} // namespace
