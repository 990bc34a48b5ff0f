// The pool of pixel blocks: a block given back serves the next take of its
// size, one block is kept per size, what is kept idle stays within the bound
// (the oldest going first), and blocks the pool did not lend are freed as
// before.

#include "data/pixel_block_pool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(PixelBlockPoolTest, AGivenBackBlockServesTheNextTakeOfItsSizeOnly)
{
    PixelBlockPool pool(1000);
    void* block = pool.take(100);
    ASSERT_NE(block, nullptr);
    std::memset(block, 7, 100);
    pool.giveBack(block);
    EXPECT_EQ(pool.idleBytes(), 100u);

    void* other = pool.take(200);
    EXPECT_NE(other, block) << "another size gets a block of its own";
    EXPECT_EQ(pool.take(100), block);
    EXPECT_EQ(pool.idleBytes(), 0u);
    void* fresh = pool.take(100);
    EXPECT_NE(fresh, block) << "a lent block is not lent twice";
    for (void* each : {block, other, fresh})
        pool.giveBack(each);
    EXPECT_EQ(pool.idleBytes(), 300u) << "one block of each size is kept";
    pool.releaseIdle();
    EXPECT_EQ(pool.idleBytes(), 0u);
}

TEST(PixelBlockPoolTest, IdleBlocksStayWithinTheBoundOldestFirst)
{
    PixelBlockPool pool(300);
    void* first = pool.take(100);
    void* second = pool.take(120);
    void* third = pool.take(150);
    void* huge = pool.take(301);
    pool.giveBack(first);
    pool.giveBack(second);
    pool.giveBack(huge);
    EXPECT_EQ(pool.idleBytes(), 220u) << "a block above the bound is not kept";
    pool.giveBack(third);
    EXPECT_EQ(pool.idleBytes(), 270u) << "the oldest block made room";
    EXPECT_EQ(pool.take(120), second) << "the newer blocks stayed";
    EXPECT_EQ(pool.take(150), third);
    EXPECT_EQ(pool.idleBytes(), 0u) << "the oldest block was freed, not kept";
    pool.giveBack(second);
    pool.giveBack(third);
}

TEST(PixelBlockPoolTest, BlocksThatThePoolDidNotLendAreFreedNotKept)
{
    PixelBlockPool pool(1000);
    pool.giveBack(std::malloc(64));
    pool.giveBack(nullptr);
    EXPECT_EQ(pool.idleBytes(), 0u);
}

} // namespace
