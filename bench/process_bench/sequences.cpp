#include "sequences.h"

#include "probe_steps.h"
#include "served.h"

#include "SLMRendererBGFX/data/slm_data.h"
#include "bench_support/core_load.h"
#include "bench_support/figure_line.h"
#include "bench_support/processor_time.h"
#include "bench_support/quad_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Frames a sequence of `count` frames missed at the refresh rate. Whole
// periods only: a sequence sent between two refreshes waits up to one period
// for its first picture, which is no dropped frame; each one dropped adds a
// whole period.
double dropped(double elapsed, int count)
{
    return std::max(0.0, std::floor(elapsed * refreshRate) - count);
}

// How long the client waits for a sequence of `frames` frames to be over:
// the link's patience beyond the sequence drawn at a fifth of the refresh
// rate, which a heavily loaded machine comes down to.
std::chrono::milliseconds sequencePatience(int frames)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(patience) +
           std::chrono::milliseconds(int64_t(5000.0 * frames / refreshRate));
}

} // namespace

std::pair<double, double> quadSequenceDropped()
{
    QuadScreen screen{uint16_t(simulated_slm::width), uint16_t(simulated_slm::height), uint32_t(refreshRate)};
    if (!screen.ok())
        return {-1.0, -1.0};
    screen.pace(true);
    const double quiet = dropped(screen.run(sequenceLength), sequenceLength);
    CoreLoad load;
    return {quiet, dropped(screen.run(sequenceLength), sequenceLength)};
}

double sequence(sdk_client& sdk, const std::string& conditions, double referenceDropped, const ProbeBound& bound)
{
    constexpr int count = sequenceLength;
    // A quarter of the SLM each, so that 240 of them fit in memory on any machine.
    constexpr int width = simulated_slm::width / 2, height = simulated_slm::height / 2;
    constexpr uint32_t firstId = 2000;
    for (int i = 0; i < count; ++i) {
        if (bound.passed()) {
            printNotMeasured("sequence of %d (duration 1), %s: only %d handles loaded %s", count, conditions.c_str(), i,
                             bound.within().c_str());
            return 0.0;
        }
        if (!preload(sdk, firstId + uint32_t(i), width, height, uint8_t(i))) {
            printNotMeasured("sequence of %d (duration 1), %s: handle %d was not ready to render within %.0f s", count,
                             conditions.c_str(), i, seconds(patience));
            return 0.0;
        }
    }
    const double elapsed = timedSequence(sdk, firstId, count, count);
    if (elapsed == 0.0) {
        printNotMeasured("sequence of %d (duration 1), %s: %s", count, conditions.c_str(), notOver(count).c_str());
        return 0.0;
    }
    int neverVisible = 0;
    for (int i = 0; i < count; ++i) {
        message_datahandle_update_v1 query;
        query.handle_id = firstId + uint32_t(i);
        const auto state = sdk.update(query);
        if (!state) {
            printNotMeasured("sequence of %d (duration 1), %s: the state of handle %d was not answered within %.0f s",
                             count, conditions.c_str(), i, seconds(patience));
            return 0.0;
        }
        // Stage 10: visible since first shown, -1 when it never was.
        neverVisible += state->durations[10] < 0;
    }
    sdk.release(0xFFFFFFFF);
    if (referenceDropped < 0.0) {
        printForInformation("its reference, the plain quad sequence, could not be drawn",
                            "sequence of %d (duration 1), %s: %5.0f frames dropped, %5.1f fps, %d never visible", count,
                            conditions.c_str(), dropped(elapsed, count), count / elapsed, neverVisible);
        return elapsed;
    }
    printAgainstTarget(dropped(elapsed, count) <= referenceDropped, "no more dropped than the quad",
                       "sequence of %d (duration 1), %s: %5.0f frames dropped, %5.1f fps, %d never visible   plain quad sequence: %5.0f dropped",
                       count, conditions.c_str(), dropped(elapsed, count), count / elapsed, neverVisible,
                       referenceDropped);
    return elapsed;
}

void loadedSequence(sdk_client& sdk, double referenceDropped)
{
    CoreLoad load;
    sequence(sdk,
             "loaded (" + std::to_string(load.threads()) + " of the " +
                 std::to_string(std::thread::hardware_concurrency()) +
                 " cores kept busy by this benchmark beside it and beside its quad, as other programs would)",
             referenceDropped, ProbeBound(3min));
}

double timedSequence(sdk_client& sdk, uint32_t firstId, int count, int frames)
{
    sdk.set_patience(sequencePatience(frames));
    const auto start = BenchClock::now();
    // Messages are executed in turn: the ping's answer comes once every show has.
    const bool over = showSequence(sdk, firstId, count) && sdk.ping();
    const double elapsed = seconds(BenchClock::now() - start);
    sdk.set_patience(patience);
    return over ? elapsed : 0.0;
}

std::string notOver(int frames)
{
    char text[96];
    std::snprintf(text, sizeof text, "not over within %.0f s (%.1f s at %.0f Hz)",
                  seconds(sequencePatience(frames)), frames / refreshRate, refreshRate);
    return text;
}
