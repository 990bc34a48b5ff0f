// The display process on the simulated SLM, driven through the SDK link as
// a client application drives it. Each figure is printed beside its
// reference (raw loopback sockets measured in the same run, or the target)
// and with its verdict. Every figure has its line in every run: one that
// could not be measured says why, and the figures after it run on a fresh
// process and link. Each probe has a bound on its time, so that a loaded
// machine holds up none of the figures after it.
//
// The figures and their order are in process_bench/figures.cpp; their
// probes, by family, beside it. Names of figures on the command line run
// only those. A run that could not measure every figure it ran, or whose
// process did not end with 0, exits with 1.

#include "process_bench/figures.h"
#include "process_bench/sequences.h"

#include "bench_support/figure_line.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <tuple>

namespace {

namespace fs = std::filesystem;

// The lines of `figure` that its probe did not print, as not measured.
void printLinesNotPrinted(const Figure& figure, unsigned linesBefore, const BenchRun& run)
{
    const char* why = figure.onTheLink && !run.link.sdk ? "the display process did not serve"
                                                        : "its probe stopped at the line not measured before it";
    for (size_t i = figureLines() - linesBefore; i < figure.lines.size(); ++i)
        printNotMeasured("%s: %s", figure.lines[i], why);
}

bool isFigure(const std::string& name)
{
    return std::any_of(std::begin(figures), std::end(figures), [&](const Figure& each) { return name == each.name; });
}

int run(const fs::path& folder, const std::set<std::string>& picked)
{
    printConditions(renderingLayerRenderer());
    const auto wanted = [&](const std::string& name) {
        // The idle figure's unit is measured by the show figure.
        return picked.empty() || picked.count(name) > 0 || (name == "show" && picked.count("idle") > 0);
    };
    BenchRun run;
    run.folder = folder;
    if (wanted("sequence") || wanted("preview-open"))
        std::tie(run.quadQuiet, run.quadLoaded) = quadSequenceDropped();
    bool ended = true;
    for (const Figure& figure : figures) {
        if (!wanted(figure.name))
            continue;
        const unsigned linesBefore = figureLines();
        if (!figure.onTheLink) {
            ended = endLink(run) && ended;
            figure.measure(run);
        } else if (keepLink(run)) {
            figure.measure(run);
        }
        printLinesNotPrinted(figure, linesBefore, run);
    }
    ended = endLink(run) && ended;
    return ended && notMeasuredLines() == 0 ? 0 : 1;
}

} // namespace

// Without arguments every figure runs; with names of figures, only those.
int main(int argc, char** argv)
{
    const std::set<std::string> picked(argv + 1, argv + argc);
    for (const std::string& name : picked)
        if (!isFigure(name)) {
            std::fprintf(stderr, "usage: process_bench [figure ...]; the figures:");
            for (const Figure& each : figures)
                std::fprintf(stderr, " %s", each.name);
            std::fprintf(stderr, "\n");
            return 2;
        }
    std::string pattern = (fs::temp_directory_path() / "pixolune-bench.XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return 1;
    const int result = run(pattern, picked);
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
    return result;
}
