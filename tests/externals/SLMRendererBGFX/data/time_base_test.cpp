#include "data/time_base.h"
#include "platform/monotonic_clock.h"

#include <gtest/gtest.h>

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
    for (const auto& c : cases)
        EXPECT_EQ(toMillisecondsSinceStart(base + c.offset), c.milliseconds) << c.offset;
}

TEST(TimeBase, NowIsOnTheMonotonicClock)
{
    const int64_t before = toMillisecondsSinceStart(monotonicNanoseconds());
    const int64_t now = millisecondsSinceStart();
    const int64_t after = toMillisecondsSinceStart(monotonicNanoseconds());
    EXPECT_GE(before, 0);
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

} // namespace
