/*
 * Counts main-window presents and passes sample points from the client to the renderer and colours
 * back, with the points and samples kept under one mutex.
 */
#include "presents.h"

#include <bgfx_gl/presents.h>

#include <atomic>
#include <mutex>

namespace {

std::atomic<uint64_t> s_presents{0};
// Mirrors whether any points are set, so the renderer can check on every frame without taking the
// mutex when nothing is sampled.
std::atomic<bool> s_sampling{false};
std::mutex s_samplesMutex;
std::vector<std::pair<uint32_t, uint32_t>> s_points; // hold s_samplesMutex
std::vector<uint32_t> s_samples;                    // hold s_samplesMutex

} // namespace

uint64_t bgfx_gl::mainWindowPresents()
{
    return s_presents.load();
}

void bgfx_gl::sampleMainWindowAt(std::vector<std::pair<uint32_t, uint32_t>> points)
{
    std::lock_guard<std::mutex> lock(s_samplesMutex);
    s_sampling.store(!points.empty());
    s_points = std::move(points);
    // Old samples belong to the old points, so they are dropped; mainWindowSamples returns empty
    // until the renderer keeps new ones.
    s_samples.clear();
}

std::vector<uint32_t> bgfx_gl::mainWindowSamples()
{
    std::lock_guard<std::mutex> lock(s_samplesMutex);
    return s_samples;
}

void bgfx::detail::countMainWindowPresent()
{
    s_presents.fetch_add(1);
}

std::vector<std::pair<uint32_t, uint32_t>> bgfx::detail::mainWindowSamplePoints()
{
    if (!s_sampling.load())
        return {};
    std::lock_guard<std::mutex> lock(s_samplesMutex);
    return s_points;
}

void bgfx::detail::keepMainWindowSamples(std::vector<uint32_t> colours)
{
    std::lock_guard<std::mutex> lock(s_samplesMutex);
    s_samples = std::move(colours);
}
