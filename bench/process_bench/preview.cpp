#include "preview.h"

#include "probe_steps.h"
#include "sequences.h"
#include "served.h"

#include "SLMRendererBGFX/data/slm_data.h"
#include "bench_support/figure_line.h"
#include "bench_support/probe_bound.h"
#include "bench_support/processor_time.h"
#include "support/x_windows.h"

#include <chrono>
#include <optional>
#include <string>

using namespace std::chrono_literals;

namespace {

constexpr int dragCount = 120;
constexpr uint8_t dragFrames = 10;

} // namespace

void sequenceWithPreview(sdk_client& sdk, double referenceDropped)
{
    const ProbeBound bound(8min);
    double without = 0.0, with = 0.0;
    constexpr int rounds = 2;
    for (int round = 1; round <= rounds; ++round) {
        const std::string numbered = " (round " + std::to_string(round) + " of " + std::to_string(rounds) + ")";
        const double closed = sequence(sdk, quietOrLoad() + numbered, referenceDropped, bound);
        if (closed == 0.0)
            return;
        if (!preview(sdk, true)) {
            printNotMeasured("sequence of %d (duration 1), preview open%s: the preview did not open", sequenceLength,
                             numbered.c_str());
            return;
        }
        const double open = sequence(sdk, "preview open" + numbered, referenceDropped, bound);
        if (open == 0.0)
            return;
        if (!preview(sdk, false)) {
            if (round < rounds)
                printNotMeasured("sequence of %d (duration 1), preview closed (round %d of %d): the preview did not "
                                 "close", sequenceLength, round + 1, rounds);
            else
                printNotMeasured("sequence of %d with a 640x400 preview open: the preview did not close",
                                 sequenceLength);
            return;
        }
        without += closed;
        with += open;
    }
    const double ratio = with / without;
    printAgainstTarget(ratio <= 1.3, "at most 1.3",
                       "sequence of %d with a 640x400 preview open: %5.2f s, without: %5.2f s (%d rounds each)   ratio %.2f",
                       sequenceLength, with, without, rounds, ratio);
}

void sequenceWhilePreviewResized(sdk_client& sdk)
{
    const ProbeBound bound(4min);
    constexpr uint32_t firstId = 5000;
    constexpr int frames = dragCount * dragFrames;
    const std::string unloaded = preloadSequence(sdk, firstId, dragCount, dragFrames, bound);
    if (!unloaded.empty() || !preview(sdk, true)) {
        printNotMeasured("sequence with a resized preview: %s",
                         unloaded.empty() ? "the preview did not open" : unloaded.c_str());
        return;
    }
    const std::optional<unsigned long> window = x_windows::find("SLM Preview");
    if (!window) {
        printNotMeasured("sequence with a resized preview: no window \"SLM Preview\" to resize");
        return;
    }
    if (bound.passed()) {
        printNotMeasured("sequence with a resized preview: its sequences not begun %s", bound.within().c_str());
        return;
    }
    const double still = timedSequence(sdk, firstId, dragCount, frames);
    if (still == 0.0) {
        printNotMeasured("sequence with a resized preview: the sequence with the preview still was %s",
                         notOver(frames).c_str());
        return;
    }
    double resized = 0.0;
    int resizes = 0;
    {
        window_dragger dragger(*window, 35ms, 40);
        resized = timedSequence(sdk, firstId, dragCount, frames);
        resizes = dragger.resizes();
    }
    if (resized == 0.0) {
        printNotMeasured("sequence with a resized preview: the sequence while it was resized was %s",
                         notOver(frames).c_str());
        return;
    }
    preview(sdk, false);
    sdk.release(0xFFFFFFFF);
    const double ratio = resized / still;
    printAgainstTarget(ratio <= 1.1, "at most 1.1",
                       "sequence of %d x %d frames (%.1f s at %.0f Hz) with the preview resized every 35 ms (%d resizes): %5.2f s, preview still: %5.2f s   ratio %.2f",
                       dragCount, dragFrames, dragCount * dragFrames / refreshRate, refreshRate, resizes, resized,
                       still, ratio);
}

void showsBehindPreviewMessages(sdk_client& sdk)
{
    const ProbeBound bound(4min);
    constexpr uint32_t firstId = 6000;
    const std::string unloaded = preloadSequence(sdk, firstId, dragCount, 1, bound);
    if (!unloaded.empty() || !preview(sdk, true)) {
        printNotMeasured("%d shows of one frame, each behind messages 40 that resize and zoom the preview: %s",
                         dragCount, unloaded.empty() ? "the preview did not open" : unloaded.c_str());
        return;
    }
    std::string failure;
    const auto shows = [&](bool changing) {
        const auto start = BenchClock::now();
        for (int i = 0; i < dragCount; ++i) {
            if (bound.passed()) {
                failure = "only " + std::to_string(i) + " shows" + (changing ? " behind them" : " alone") + " done " +
                          bound.within();
                return 0.0;
            }
            const int grown = i % 2 ? 40 : 0;
            if (changing && (!sdk.show_preview_at(100, 100, 640 + grown, 400 + grown) ||
                             !sdk.set_preview_zoom(i % 2 ? 2.0f : 0.0f))) {
                failure = "the messages 40 before show " + std::to_string(i + 1) + " could not be sent";
                return 0.0;
            }
            // A repaint may take the shown handle through its drawing states again.
            const auto state = sdk.show(firstId + uint32_t(i));
            if (!state || state->error_code != SLMData::NoError) {
                failure = "show " + std::to_string(i + 1) + (changing ? " behind them" : " alone") + " was " +
                          notVisible(state);
                return 0.0;
            }
        }
        return seconds(BenchClock::now() - start);
    };
    const double alone = shows(false), changed = alone > 0.0 ? shows(true) : 0.0;
    if (changed == 0.0) {
        printNotMeasured("%d shows of one frame, each behind messages 40 that resize and zoom the preview: %s",
                         dragCount, failure.c_str());
        return;
    }
    preview(sdk, false);
    sdk.release(0xFFFFFFFF);
    printForInformation("what the messages 40 between the shows cost; no target is set for it",
                        "%d shows of one frame, each behind messages 40 that resize and zoom the preview: %5.2f s, alone: %5.2f s   ratio %.2f",
                        dragCount, changed, alone, changed / alone);
}
