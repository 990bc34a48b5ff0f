/*
 * Checks that client times turn into milliseconds counted from a fixed base on the monotonic
 * clock, truncating toward zero and staying defined at the int64 extremes.
 */
#include "data/time_base.h"
#include "platform/monotonic_clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(TimeBase, ClientTimesCountFromTheBaseTruncatingTowardZero)
{
    const int64_t base = timeBaseNanoseconds();
    const struct {
        int64_t offset;
        int64_t milliseconds;
    } cases[] = {
        {0, 0}, {999'999, 0}, {1'500'000, 1}, {-1'500'000, -1}, {-999'999, 0}, {3'000'000'000, 3000},
    };
    // Truncation goes toward zero on both sides of the base: base minus 1.5 ms gives -1, not -2,
    // and base minus 999 999 ns gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(toMillisecondsSinceStart(base + c.offset), c.milliseconds) << c.offset;
}

// Unsigned issue times of 2^63 and more arrive as negative values.
TEST(TimeBase, TimesFarFromTheBaseSaturate)
{
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    constexpr int64_t highest = std::numeric_limits<int64_t>::max();
    // Subtracting the base from the lowest value would overflow, so the expected answer is lowest
    // / 1e6 itself, as if the difference held at the lowest value.
    EXPECT_EQ(toMillisecondsSinceStart(lowest), lowest / 1'000'000);
    EXPECT_EQ(toMillisecondsSinceStart(highest), (highest - timeBaseNanoseconds()) / 1'000'000);
    EXPECT_EQ(toMillisecondsSinceStart(-1), (-1 - timeBaseNanoseconds()) / 1'000'000);
}

TEST(TimeBase, NowIsOnTheMonotonicClock)
{
    // Sampling the monotonic clock on both sides brackets millisecondsSinceStart, which must
    // therefore read the same source and start from the same base.
    const int64_t before = toMillisecondsSinceStart(monotonicNanoseconds());
    const int64_t now = millisecondsSinceStart();
    const int64_t after = toMillisecondsSinceStart(monotonicNanoseconds());
    EXPECT_GE(before, 0);
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

} // namespace
