#pragma once
// Software vertical sync: frames hand over one refresh period apart. A frame
// that comes late starts a new cadence instead of being followed by a burst,
// and stays on screen for a whole period like every other.

#include <chrono>
#include <cstdint>

namespace bgfx::detail {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // A rate of 0 (unknown) paces at 60 Hz.
    void start(uint32_t refreshRate, Clock::time_point now);
    // The moment the frame handed over at `now` may be followed by the next.
    Clock::time_point nextPresent(Clock::time_point now);

private:
    Clock::duration period_{};
    Clock::time_point last_{};
};

} // namespace bgfx::detail
