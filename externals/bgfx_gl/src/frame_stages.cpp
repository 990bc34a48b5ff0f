/*
 * Accumulates each frame stage's processor time in one shared struct under a mutex.
 * measureFrameStages resets the totals and switches measuring on or off. The layer calls endStage
 * at the end of each stage and counts frames and skipped views. frameStageTimes returns a copy.
 */
#include "frame_stages.h"

#include <bgfx_gl/frame_stages.h>

#include <epoxy/gl.h>

#include <atomic>
#include <ctime>
#include <mutex>

namespace {

std::atomic<bool> s_measuring{false};
std::mutex s_timesMutex;
bgfx_gl::FrameStageTimes s_times;

} // namespace

namespace bgfx_gl {

void measureFrameStages(bool on)
{
    std::lock_guard<std::mutex> lock(s_timesMutex);
    // Totals are cleared both when measuring starts and when it stops, so each measurement starts
    // from zero.
    s_times = FrameStageTimes();
    s_measuring.store(on);
}

FrameStageTimes frameStageTimes()
{
    std::lock_guard<std::mutex> lock(s_timesMutex);
    return s_times;
}

} // namespace bgfx_gl

namespace bgfx::detail {

bool measuringStages()
{
    return s_measuring.load();
}

double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double endStage(FrameStage stage, double since)
{
    // Waiting for GL first means that the stage's driver work is done before the process clock is
    // read.
    glFinish();
    const double now = processorSeconds();
    std::lock_guard<std::mutex> lock(s_timesMutex);
    // Any stage other than Offscreen or Windows adds to the present time.
    double& sum = stage == FrameStage::Offscreen ? s_times.offscreen
                  : stage == FrameStage::Windows ? s_times.windows
                                                 : s_times.present;
    sum += now - since;
    return now;
}

void countStagedFrame()
{
    std::lock_guard<std::mutex> lock(s_timesMutex);
    ++s_times.frames;
}

void countSkippedViews(uint32_t count)
{
    std::lock_guard<std::mutex> lock(s_timesMutex);
    s_times.skippedViews += count;
}

} // namespace bgfx::detail
