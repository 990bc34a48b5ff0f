#include "time_base.h"

#include "platform/monotonic_clock.h"

#include <limits>

int64_t timeBaseNanoseconds()
{
    static const int64_t base = monotonicNanoseconds();
    return base;
}

namespace {
// Takes the base during static initialisation rather than at first use.
[[maybe_unused]] const int64_t baseTakenBeforeMain = timeBaseNanoseconds();
} // namespace

int64_t millisecondsSinceStart()
{
    return toMillisecondsSinceStart(monotonicNanoseconds());
}

int64_t toMillisecondsSinceStart(int64_t nanoseconds)
{
    // A client's time may lie anywhere in the 64 bits; far from the base the
    // difference saturates instead of overflowing.
    int64_t sinceBase = 0;
    if (__builtin_sub_overflow(nanoseconds, timeBaseNanoseconds(), &sinceBase))
        sinceBase = nanoseconds < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return sinceBase / 1'000'000;
}
