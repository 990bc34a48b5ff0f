/*
 * Measures how soon patterns become Visible on the served process, in refresh periods of the
 * simulated SLM, and prints each figure against its target. newPatterns sends a new 1080p frame
 * each round, shows it, releases it and shows a preloaded handle, counting the process's minor
 * page faults. showToVisible alternates two preloaded handles and divides the process's processor
 * time by the shows. Both stop with a not-measured line when the probe bound passes or any answer
 * fails.
 */
#include "shows.h"

#include "probe_steps.h"
#include "served.h"

#include "SLMRendererBGFX/data/slm_data.h"
#include "bench_support/figure_line.h"
#include "bench_support/percentile.h"
#include "bench_support/probe_bound.h"
#include "bench_support/process_readings.h"
#include "bench_support/processor_time.h"

#include <chrono>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Seconds from sending the pattern's message 50 to the answer of its show
// (130 with reply), and from sending the show; both 0 when it was not shown.
std::pair<double, double> newPattern(sdk_client& sdk, const std::vector<uint8_t>& frame, uint32_t id)
{
    // Three clock readings: before the send, between the send and the show, and after the show's
    // answer, so the first figure covers both messages.
    const auto start = BenchClock::now();
    if (!sdk.send_frame(frame))
        return {0.0, 0.0};
    const auto shown = BenchClock::now();
    const auto state = sdk.show(id);
    const auto end = BenchClock::now();
    // A missing answer or any state but Visible counts as not shown, and the caller tests the
    // first value for 0.
    if (!state || state->state != SLMData::Visible)
        return {0.0, 0.0};
    return {seconds(end - start), seconds(end - shown)};
}

} // namespace

void newPatterns(sdk_client& sdk, pid_t pid)
{
    const ProbeBound bound(3min);
    constexpr int width = simulated_slm::width, height = simulated_slm::height;
    constexpr uint32_t id = 3000, loadedId = 3001;
    constexpr int warmUp = 20, count = 40;
    // One byte per pixel in Grayscale8, with the row stride equal to the width.
    const size_t bytes = size_t(width) * height;
    const std::vector<uint8_t> frame =
        sdk_client::load_from_memory_frame(id, SLMData::Grayscale8, width, height, width, std::vector<uint8_t>(bytes, 0x50));
    // The loaded handle is shown after each measured pattern, which gives the show of a handle
    // that is already loaded as a comparison.
    if (!preload(sdk, loadedId, width, height, 0xA0)) {
        printNotMeasured("new 1080p patterns: the loaded handle could not be made");
        return;
    }
    std::vector<double> fromLoad, fromShow, loadedShow;
    unsigned long long faults = 0;
    for (int i = 0; i < warmUp + count; ++i) {
        if (bound.passed()) {
            printNotMeasured("new 1080p patterns: only %d of %d patterns shown %s", i, warmUp + count,
                             bound.within().c_str());
            return;
        }
        // The fault count runs from here until after the release and its ping, so each round
        // covers its whole round trip.
        const unsigned long long before = minorFaultsOf(pid);
        const auto [load, show] = newPattern(sdk, frame, id);
        const bool released = sdk.release(id);
        // The release is executed once a message behind it is answered.
        const bool answered = sdk.ping().has_value();
        if (load == 0.0 || !released || !answered) {
            printNotMeasured("new 1080p patterns: pattern %d was not answered Visible, or the ping behind its release "
                             "not answered, within %.0f s",
                             i + 1, seconds(patience));
            return;
        }
        // Warm-up rounds are checked but neither counted nor timed, so the figures cover only the
        // 40 rounds after them.
        if (i < warmUp)
            continue;
        faults += minorFaultsOf(pid) - before;
        // Seconds times the refresh rate give refresh periods: 0.025 s at 60 Hz is 1.5 periods.
        fromLoad.push_back(load * refreshRate);
        fromShow.push_back(show * refreshRate);
        const auto start = BenchClock::now();
        const auto state = sdk.show(loadedId);
        if (!state || state->state != SLMData::Visible) {
            printNotMeasured("new 1080p patterns: the show of the loaded handle after pattern %d was %s", i + 1,
                             notVisible(state).c_str());
            return;
        }
        loadedShow.push_back(seconds(BenchClock::now() - start) * refreshRate);
    }
    sdk.release(loadedId);
    // The page yardstick rounds the frame's bytes up to whole 4096-byte pages.
    const double faultsEach = double(faults) / count;
    printAgainstTarget(faultsEach <= 100.0, "at most 100 page faults each",
                       "new 1080p pattern, 50 + 130: %6.0f page faults each (%d after %d warm-up)   one copy of its pixels: %zu pages",
                       faultsEach, count, warmUp, (bytes + 4095) / 4096);
    printAgainstTarget(percentile(fromLoad, 0.5) <= 1.5, "at most 1.5 after its message 50",
                       "new 1080p pattern Visible:  median %5.2f refresh periods after its message 50 (%5.2f after its 130)   show of a loaded handle: median %5.2f",
                       percentile(fromLoad, 0.5), percentile(fromShow, 0.5), percentile(loadedShow, 0.5));
}

double showToVisible(sdk_client& sdk, pid_t pid)
{
    const ProbeBound bound(3min);
    constexpr int width = simulated_slm::width, height = simulated_slm::height;
    // Two handles of different grey levels, so that each show replaces the other handle.
    if (!preload(sdk, 1001, width, height, 40) || !preload(sdk, 1002, width, height, 200)) {
        printNotMeasured("show -> Visible: the handles could not be loaded");
        return 0.0;
    }
    constexpr int count = 120;
    std::vector<double> frames;
    // The process's processor seconds are read before the first show and after the last; the
    // difference over the shows gives one frame's cost.
    const double cpuStart = cpuSecondsOf(pid).first;
    for (int i = 0; i < count; ++i) {
        if (bound.passed()) {
            printNotMeasured("show -> Visible: only %d of %d shows done %s", i, count, bound.within().c_str());
            return 0.0;
        }
        const auto start = BenchClock::now();
        // i % 2 alternates between handles 1001 and 1002.
        const auto state = sdk.show(1001 + uint32_t(i % 2));
        if (!state || state->state != SLMData::Visible) {
            printNotMeasured("show -> Visible: show %d of %d was %s", i + 1, count, notVisible(state).c_str());
            return 0.0;
        }
        frames.push_back(seconds(BenchClock::now() - start) * refreshRate);
    }
    const double cpu = cpuSecondsOf(pid).first - cpuStart;
    // The percentile at 1.0 is the maximum.
    printAgainstTarget(percentile(frames, 0.5) <= 2.0, "a median of at most 1 frame after the duration (1 frame): 2 frames",
                       "show -> Visible:            median %5.2f frames, max %5.2f at %.0f Hz", percentile(frames, 0.5),
                       percentile(frames, 1.0), refreshRate);
    // frames.size() equals count here, because every failure returned earlier.
    const double perFrame = cpu / double(frames.size());
    printForInformation("the unit of the idle figure; frame_bench splits it and sets its target",
                        "one SLM frame:              %6.2f ms processor of the process (SLM pass, deferred pass, present; %zu shows of duration 1 in turn)",
                        1000 * perFrame, frames.size());
    return perFrame;
}
