/*
 * Reads CLOCK_MONOTONIC and folds its seconds and nanoseconds into one nanosecond count.
 */
#include "monotonic_clock.h"

#include <time.h>

int64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
