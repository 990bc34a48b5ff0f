#pragma once
// The frames presented in the main window (the SLM window) so far: a frame
// that drew only into other windows or offscreen targets is not one of them.
// Test seam: the colours each of them had at a few points.

#include <cstdint>
#include <utility>
#include <vector>

namespace bgfx_gl {

// Any thread.
uint64_t mainWindowPresents();

// From now on every frame presented in the main window keeps its colours at
// these points (x, y from the window's top left), read just before it goes
// to the screen. None by default, which costs nothing.
void sampleMainWindowAt(std::vector<std::pair<uint32_t, uint32_t>> points);
// The colours (0xRRGGBB) of the frame presented last at those points, in
// their order: none before such a frame, 0xFF000000 for a point outside it.
std::vector<uint32_t> mainWindowSamples();

} // namespace bgfx_gl
