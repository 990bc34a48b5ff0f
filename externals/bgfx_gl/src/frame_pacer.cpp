#include "frame_pacer.h"

namespace bgfx::detail {

void FramePacer::start(uint32_t refreshRate, Clock::time_point now)
{
    const double rate = refreshRate ? refreshRate : 60.0;
    period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    phase_ = now;
    last_ = now;
}

FramePacer::Clock::time_point FramePacer::nextPresent(Clock::time_point now)
{
    Clock::time_point next = last_ + period_;
    if (now > next) {
        // Late: the first boundary at or after `now`, on the same phase.
        const auto periods = (now - phase_ + period_ - Clock::duration(1)) / period_;
        next = phase_ + periods * period_;
    }
    last_ = next;
    return next;
}

void FramePacer::waitForPresent(const std::function<Clock::time_point()>& now,
                                const std::function<void(Clock::time_point)>& sleepUntil)
{
    sleepUntil(nextPresent(now()));
}

} // namespace bgfx::detail
