/*
 * Measures what the preview window costs the process. A sequence is timed with the preview closed
 * and open, in alternating rounds. A long sequence is timed with the preview still and then while
 * it is dragged from outside. Single-frame shows are timed alone and then behind messages that
 * resize and zoom the preview. The main thread's share of a core is read with the preview in real
 * time and then capturing the SLM screen. Each probe keeps to its own ProbeBound and prints one
 * line: against its target, for information, or as not measured with the first reason it stopped.
 */
#include "preview.h"

#include "probe_steps.h"
#include "sequences.h"
#include "served.h"

#include "SLMRendererBGFX/data/slm_data.h"
#include "bench_support/figure_line.h"
#include "bench_support/probe_bound.h"
#include "bench_support/process_readings.h"
#include "bench_support/processor_time.h"
#include "support/eventually.h"
#include "support/pixolune_process.h"
#include "support/window_manager.h"
#include "support/x_windows.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Handles of the resized-preview sequence, 10 frames each; the shows probe uses the same count
// with one frame each.
constexpr int dragCount = 120;
constexpr uint8_t dragFrames = 10;

// The name opening every line that mainThreadInCapture prints.
constexpr const char* captureLine = "main thread with the preview capturing the SLM screen";

} // namespace

void sequenceWithPreview(sdk_client& sdk, double referenceDropped)
{
    const ProbeBound bound(8min);
    double without = 0.0, with = 0.0;
    constexpr int rounds = 2;
    for (int round = 1; round <= rounds; ++round) {
        const std::string numbered = " (round " + std::to_string(round) + " of " + std::to_string(rounds) + ")";
        // `sequence` prints its own line for each run and returns 0 once it has printed why it
        // failed, so this probe just stops.
        const double closed = sequence(sdk, quietOrLoad() + numbered, referenceDropped, bound);
        if (closed == 0.0)
            return;
        // preview() waits and pings before returning, so the window is up on the main thread
        // before the timed sequence starts.
        if (!preview(sdk, true)) {
            printNotMeasured("sequence of %d (duration 1), preview open%s: the preview did not open", sequenceLength,
                             numbered.c_str());
            return;
        }
        const double open = sequence(sdk, "preview open" + numbered, referenceDropped, bound);
        if (open == 0.0)
            return;
        if (!preview(sdk, false)) {
            // After a round that is not the last, the failed close spoils the next round's closed
            // run, so the line names that run.
            if (round < rounds)
                printNotMeasured("sequence of %d (duration 1), preview closed (round %d of %d): the preview did not "
                                 "close", sequenceLength, round + 1, rounds);
            else
                printNotMeasured("sequence of %d with a 640x400 preview open: the preview did not close",
                                 sequenceLength);
            return;
        }
        // Both runs are added only when the round succeeded; the ratio is of totals, e.g. 5.2 s
        // open over 4.4 s closed gives 1.18, within 1.3.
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
    // An empty string means all 120 handles are ready; together they take 1200 frames.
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
    // Checked after loading, which can use up the bound; the timed sequences below are limited
    // only by timedSequence's patience.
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
        // The dragger lives only in this block, so the resizing covers just the timed sequence,
        // and its count is read before it stops.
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
    // For example, 1200 frames at 60 Hz take 20 s still; 21 s while resized gives 1.05, within
    // 1.1.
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
    // Returns the elapsed seconds of all shows, or 0 after writing `failure` when the bound passed
    // or a message or show failed.
    const auto shows = [&](bool changing) {
        const auto start = BenchClock::now();
        for (int i = 0; i < dragCount; ++i) {
            if (bound.passed()) {
                failure = "only " + std::to_string(i) + " shows" + (changing ? " behind them" : " alone") + " done " +
                          bound.within();
                return 0.0;
            }
            // Odd shows ask for 680 x 440 and zoom 2, even ones for 640 x 400 and zoom 0, so every
            // message changes something.
            const int grown = i % 2 ? 40 : 0;
            if (changing && (!sdk.show_preview_at(100, 100, 640 + grown, 400 + grown) ||
                             !sdk.set_preview_zoom(i % 2 ? 2.0f : 0.0f))) {
                failure = "the messages 40 before show " + std::to_string(i + 1) + " could not be sent";
                return 0.0;
            }
            // A repaint may take the shown handle through its drawing states again.
            const auto state = sdk.show(firstId + uint32_t(i));
            // Only the error code is held to NoError, since the state need not be Visible.
            if (!state || state->error_code != SLMData::NoError) {
                failure = "show " + std::to_string(i + 1) + (changing ? " behind them" : " alone") + " was " +
                          notVisible(state);
                return 0.0;
            }
        }
        return seconds(BenchClock::now() - start);
    };
    // The changing run starts only after the alone run succeeded; otherwise `changed` stays 0 and
    // `failure` tells why the alone run stopped.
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

void mainThreadInCapture(sdk_client& sdk, pid_t pid, const std::filesystem::path& folder)
{
    const ProbeBound bound(3min);
    constexpr uint32_t firstId = 7000;
    constexpr int width = simulated_slm::width, height = simulated_slm::height;
    // One picture every 100 ms over 5 s is about 50 shows for each share.
    constexpr std::chrono::milliseconds measured = 5s, picturePeriod = 100ms;
    // The keyboard reaches the preview as on a desktop: through the window
    // manager's focus.
    const window_manager manager(folder / "openbox.log", patience);
    if (!manager.ready()) {
        printNotMeasured("%s: the window manager did not start", captureLine);
        return;
    }
    if (!preload(sdk, firstId, width, height, 0x40) || !preload(sdk, firstId + 1, width, height, 0xC0) ||
        !preview(sdk, true)) {
        printNotMeasured("%s: the patterns or the preview did not come", captureLine);
        return;
    }
    const std::optional<x_windows::shown_window> window = x_windows::find_on_screen("SLM Preview");
    if (!window) {
        printNotMeasured("%s: no window \"SLM Preview\"", captureLine);
        return;
    }
    std::string failure;
    // The share over `measured` while the two patterns are shown in turn;
    // below 0 when a show failed or the bound passed.
    const auto mainThreadShare = [&](const char* mode) {
        const double before = mainThreadCpuSecondsOf(pid);
        const auto start = BenchClock::now();
        // Sleeping until start + (i + 1) periods keeps the pace on the clock, so slow shows do not
        // stretch the period.
        for (int i = 0; BenchClock::now() - start < measured; ++i) {
            const auto state = sdk.show(firstId + uint32_t(i % 2));
            if (!state || state->error_code != SLMData::NoError || bound.passed()) {
                failure = bound.passed() ? "its bound passed " + bound.within()
                                         : std::string("a show ") + mode + " was " + notVisible(state);
                return -1.0;
            }
            std::this_thread::sleep_until(start + (i + 1) * picturePeriod);
        }
        // Main-thread processor seconds over wall seconds: 0.4 s over 5.0 s gives 0.08, 8 % of a
        // core.
        return (mainThreadCpuSecondsOf(pid) - before) / seconds(BenchClock::now() - start);
    };
    const double realTime = mainThreadShare("in real time");
    // Shown anew, the preview has the keyboard focus on its first control;
    // the mode list is the fifth. A window over the SLM screen that the
    // capture shows, and the real-time preview does not, tells the capture runs.
    bool capturing = false;
    // A failed key press leaves `capturing` false, so the capture share is not measured.
    if (realTime >= 0.0 && x_windows::press_keys({"Tab", "Tab", "Tab", "Tab", "Down"})) {
        constexpr unsigned long marker = 0xFF00FF;
        // Covers the top-left 300 x 300 of the SLM screen; more than 100 preview pixels of the
        // marker value mean the capture shows it. It exists only in this block, so it is gone
        // before the capture share is measured.
        const unmanaged_window over({simulated_slm::x, simulated_slm::y, 300, 300}, marker);
        window_pixels preview(window->id);
        capturing = eventually(
            [&] {
                const std::vector<uint32_t> shown = preview.read();
                return std::count(shown.begin(), shown.end(), marker) > 100;
            },
            patience, 50ms);
    }
    const double capture = capturing ? mainThreadShare("while capturing") : -1.0;
    // Reverses the Down, and is sent whether or not the capture came.
    x_windows::press_keys({"Up"});
    preview(sdk, false);
    sdk.release(firstId);
    sdk.release(firstId + 1);
    // When the real-time share succeeded but the capture never showed, `failure` is still empty,
    // so that case gets a wording of its own.
    if (realTime < 0.0 || capture < 0.0) {
        printNotMeasured("%s: %s", captureLine,
                         realTime >= 0.0 && !capturing ? "the preview did not show the capture" : failure.c_str());
        return;
    }
    printAgainstTarget(capture <= 0.10, "at most 10 % of a core",
                       "%s (%dx%d, its picture changing %d times a second), %d s: %5.2f %% of a core, in real time: "
                       "%5.2f %%",
                       captureLine, width, height, int(1s / picturePeriod), int(measured / 1s), 100.0 * capture,
                       100.0 * realTime);
}
