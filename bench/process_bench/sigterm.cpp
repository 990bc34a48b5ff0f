/*
 * Runs a process of its own and starts a sequence of 8 preloaded handles of 150 frames with the
 * preview open. It sends SIGTERM 2 s in and prints whether the process exited with code 0 within 2
 * s plus one refresh period.
 */
#include "sigterm.h"

#include "probe_steps.h"
#include "served.h"

#include "bench_support/figure_line.h"
#include "bench_support/probe_bound.h"
#include "bench_support/processor_time.h"

#include <signal.h>

#include <chrono>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

void sigtermDuringSequence(const std::filesystem::path& folder)
{
    const ProbeBound bound(2min);
    constexpr int count = 8;
    constexpr uint8_t frames = 150;
    const auto [process, sdk] = served(folder);
    // Any non-empty result from preloadSequence counts as a failure to start.
    if (!sdk || !preloadSequence(*sdk, 1, count, frames, bound).empty() || !preview(*sdk, true) ||
        !showSequence(*sdk, 1, count)) {
        printNotMeasured("SIGTERM during a sequence: the sequence did not start");
        return;
    }
    std::this_thread::sleep_for(2s);
    const auto start = BenchClock::now();
    process->signal(SIGTERM);
    // code stays empty when the process has not exited within patience; it is then printed as -1
    // and fails the target.
    const std::optional<int> code = process->wait_exit(patience);
    const double elapsed = seconds(BenchClock::now() - start);
    printAgainstTarget(code == 0 && elapsed <= 2.0 + 1.0 / refreshRate, "ended with 0 within 2 s + one period",
                       "SIGTERM 2 s into a sequence of %.0f s (%d x %d frames), preview open: ended with %d after %5.2f s   one refresh period: %.1f ms",
                       count * frames / refreshRate, count, frames, code.value_or(-1), elapsed, 1000 / refreshRate);
}
