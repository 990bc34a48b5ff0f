#pragma once
// The layer's side of the present count and the samples (bgfx_gl/presents.h).

#include <cstdint>
#include <utility>
#include <vector>

namespace bgfx::detail {

void countMainWindowPresent();
// The points asked for; none while no sample is wanted.
std::vector<std::pair<uint32_t, uint32_t>> mainWindowSamplePoints();
void keepMainWindowSamples(std::vector<uint32_t> colours);

} // namespace bgfx::detail
