#pragma once
// Test seam: with PIXOLUNE_FRAME_TRACE naming a file, the render thread
// writes a line into it for every frame presented in the SLM window: for each
// canvas showing a handle, "<canvas>:<handle id>", followed by "+" while the
// handle's show still waits for the frame (its duration is not over). A test
// counts from it the frames each handle of a sequence was shown. With
// PIXOLUNE_FRAME_TRACE_POINTS="x,y x,y ..." (points of the SLM window from
// its top left) the line ends in "| x,y=RRGGBB ...": the frame's colours
// there. Without the variable it writes nothing.

#include "canvas/slm_canvas_map.h"

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

// The points of PIXOLUNE_FRAME_TRACE_POINTS, "x,y x,y ..." with coordinates
// from 0 to INT_MAX. White space may stand before any number or comma, inside
// a point too: "10, 1900,10" reads the point 10,1900. Reading stops where no
// further point follows (",10" there, or "x", or "-1,0").
std::vector<std::pair<uint32_t, uint32_t>> frameTracePointsIn(const char* text);

class FrameTrace {
public:
    FrameTrace();
    FrameTrace(const FrameTrace&) = delete;
    FrameTrace& operator=(const FrameTrace&) = delete;
    ~FrameTrace();

    // Render thread, after each frame, before the shows it completed are answered.
    void record(const SLMCanvasMap& canvases);

private:
    std::FILE* file_ = nullptr;
    uint64_t presents_ = 0;
    std::vector<std::pair<uint32_t, uint32_t>> points_;
};
