// The upload budget: pixels that can never fit are refused at once, others
// wait for the room that uploads give back.

#include "data/upload_budget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

using namespace std::chrono_literals;

TEST(UploadBudgetTest, MoreThanTheBoundIsRefusedAtOnceAndAnythingElseWaitsForRoom)
{
    UploadBudget budget(100);
    EXPECT_FALSE(budget.reserve(101));
    EXPECT_EQ(budget.reserved(), 0u);
    ASSERT_TRUE(budget.reserve(60));
    ASSERT_TRUE(budget.reserve(40));
    EXPECT_TRUE(budget.reserve(0)) << "nothing always fits";

    std::future<bool> waiting = std::async(std::launch::async, [&] { return budget.reserve(50); });
    EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout) << "no room while 100 of 100 are reserved";
    budget.giveBack(40);
    EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout) << "40 given back are too few for 50";
    budget.giveBack(60);
    ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(waiting.get());
    EXPECT_EQ(budget.reserved(), 50u);
}

} // namespace
