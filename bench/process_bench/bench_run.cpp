/*
 * Both calls first drop the link when lines not measured were printed since the latest figure on
 * the link began. keepLink then starts a fresh process in its own folder (process-1, process-2 and
 * so on), and endLink quits the one left.
 */
#include "bench_run.h"

#include "bench_support/figure_line.h"

#include <cstdio>
#include <optional>
#include <string>

bool keepLink(BenchRun& run)
{
    if (notMeasuredLines() != run.notMeasuredBefore)
        run.link = {};
    if (!run.link.sdk && run.serves) {
        run.link = served(run.folder / ("process-" + std::to_string(++run.links)));
        run.serves = run.link.sdk != nullptr;
    }
    run.notMeasuredBefore = notMeasuredLines();
    return run.link.sdk != nullptr;
}

bool endLink(BenchRun& run)
{
    if (notMeasuredLines() != run.notMeasuredBefore)
        run.link = {};
    if (!run.link.sdk)
        return true;
    run.link.sdk->quit();
    const std::optional<int> code = run.link.process->wait_exit(patience);
    run.link = {};
    // A wait that ran out of patience gives nullopt, which is not 0 and is printed as -1.
    if (code == 0)
        return true;
    std::fprintf(stderr, "process_bench: the process ended with %d\n", code.value_or(-1));
    return false;
}
