/*
 * Computes present boundaries on a fixed cadence. nextPresent records the boundary it returns, so
 * the following frame lands at least one period later; peekPresent only computes it.
 */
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
    last_ = peekPresent(now);
    return last_;
}

FramePacer::Clock::time_point FramePacer::peekPresent(Clock::time_point now) const
{
    const Clock::time_point next = last_ + period_;
    if (now <= next)
        return next;
    // Late: the first boundary at or after `now`, on the same phase.
    const auto periods = (now - phase_ + period_ - Clock::duration(1)) / period_;
    return phase_ + periods * period_;
}

} // namespace bgfx::detail
