#pragma once
// Benchmark seam: the processor time of frames, split into the draws into
// offscreen targets, the draws into windows and the present, and the views
// into offscreen targets that were not run again. While it is switched on,
// the layer waits for the rasteriser after each part, so that each part's
// work is counted in that part; switched off, it costs nothing.

#include <cstdint>

namespace bgfx_gl {

struct FrameStageTimes {
    // Seconds of processor time of the whole process.
    double offscreen = 0.0;
    double windows = 0.0;
    double present = 0.0;
    uint32_t frames = 0;
    // Views that would have left their offscreen target as it was.
    uint32_t skippedViews = 0;
};

// Switching on starts the sums from zero.
void measureFrameStages(bool on);
FrameStageTimes frameStageTimes();

} // namespace bgfx_gl
