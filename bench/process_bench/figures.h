#pragma once
// The figures of the display process, by name, in the order they run
// (figures.cpp lists what each measures).

#include "bench_run.h"

#include <vector>

struct Figure {
    const char* name;
    // Runs on the run's link; else on a process of its own.
    bool onTheLink;
    // What its lines are about, in the order it prints them. A probe stops
    // at its first line not measured, so the lines it did not print come
    // after that one.
    std::vector<const char*> lines;
    void (*measure)(BenchRun& run);
};

// The figures by name, in the order they run; the command line may pick some.
extern const std::vector<Figure> figures;
