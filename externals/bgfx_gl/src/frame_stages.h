#pragma once
// The layer's side of the frame stage measurement (bgfx_gl/frame_stages.h).

#include <cstdint>

namespace bgfx::detail {

enum class FrameStage { Offscreen, Windows, Present };

bool measuringStages();
// Processor seconds of the process so far.
double processorSeconds();
// Waits for the rasteriser, adds the time since `since` to the stage and
// returns the time now.
double endStage(FrameStage stage, double since);
void countStagedFrame();
void countSkippedViews(uint32_t count);

} // namespace bgfx::detail
