/*
 * Measures the display process's processor time over 5 s while a 1080p pattern is shown, counted
 * in SLM frames of processor time a second. It needs slmFrame, where 0 means the unit was not
 * measured, and a Visible show; otherwise it prints why the figure was not measured.
 */
#include "idle.h"

#include "probe_steps.h"
#include "served.h"

#include "SLMRendererBGFX/data/slm_data.h"
#include "bench_support/figure_line.h"
#include "bench_support/process_readings.h"
#include "bench_support/processor_time.h"

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

void idleCpu(sdk_client& sdk, pid_t pid, double slmFrame)
{
    constexpr int width = simulated_slm::width, height = simulated_slm::height;
    constexpr uint32_t id = 4000;
    if (slmFrame == 0.0) {
        printNotMeasured("idle with a client and a pattern shown: its unit, one SLM frame, was not measured");
        return;
    }
    const auto shown = preload(sdk, id, width, height, 0x60) ? sdk.show(id) : std::nullopt;
    if (!shown || shown->state != SLMData::Visible) {
        printNotMeasured("idle with a client and a pattern shown: the pattern's show was %s", notVisible(shown).c_str());
        return;
    }
    const auto before = cpuSecondsOf(pid);
    const auto start = BenchClock::now();
    std::this_thread::sleep_for(5s);
    const auto after = cpuSecondsOf(pid);
    const double elapsed = seconds(BenchClock::now() - start);
    // first holds the process's total seconds and second the software rasteriser's, as the line
    // prints them. For example, 0.1 s over 5 s is 2 % of a core, and with a 4 ms frame that makes
    // 5 SLM frames a second.
    const double perSecond = (after.first - before.first) / elapsed;
    const double framesASecond = perSecond / slmFrame;
    printAgainstTarget(framesASecond <= 6.5, "at most 6.5 SLM frames a second",
                       "idle with a client and a pattern shown, 5 s: %5.2f %% of a core (of which the software rasteriser: %5.2f %%) = %4.2f SLM frames of processor a second (one: %.2f ms)",
                       100.0 * perSecond, 100.0 * (after.second - before.second) / elapsed, framesASecond,
                       1000 * slmFrame);
    sdk.release(id);
}
