#include "time_base.h"

#include "platform/monotonic_clock.h"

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
    return (nanoseconds - timeBaseNanoseconds()) / 1'000'000;
}
