#include "frame_pacer.h"

namespace bgfx::detail {

void FramePacer::start(uint32_t refreshRate, Clock::time_point now)
{
    const double rate = refreshRate ? refreshRate : 60.0;
    period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    last_ = now;
}

FramePacer::Clock::time_point FramePacer::nextPresent(Clock::time_point now)
{
    const Clock::time_point due = last_ + period_;
    last_ = due < now ? now + period_ : due;
    return last_;
}

} // namespace bgfx::detail
