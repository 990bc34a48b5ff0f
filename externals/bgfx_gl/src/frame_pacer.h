#pragma once
// Software vertical sync: presents fall on the refresh boundaries of one
// cadence, as a display shows frames. A frame ready between two boundaries
// is presented at the next one; a late frame takes the first boundary after
// it is ready, and the cadence goes on from its original phase. No boundary
// takes two frames, so a frame stays on screen at least one period.

#include <chrono>
#include <cstdint>

namespace bgfx::detail {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // The cadence starts at `now`, a boundary. A rate of 0 (unknown) paces at 60 Hz.
    void start(uint32_t refreshRate, Clock::time_point now);
    // The boundary at which a frame ready at `now` is presented; it is taken.
    Clock::time_point nextPresent(Clock::time_point now);
    // The boundary a frame ready at `now` would take.
    Clock::time_point peekPresent(Clock::time_point now) const;

private:
    Clock::duration period_{};
    Clock::time_point phase_{};
    Clock::time_point last_{};
};

} // namespace bgfx::detail
