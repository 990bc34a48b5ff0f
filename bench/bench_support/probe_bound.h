#pragma once
// A probe's bound on its time, from when it starts. The probe looks at it
// between its steps and stops once it has passed, its line saying so, so
// that a loaded machine never holds up the figures after it; a step under
// way ends first (a wait on the link within its own time-out).

#include "processor_time.h"

#include <chrono>
#include <string>

class ProbeBound {
public:
    explicit ProbeBound(std::chrono::seconds limit) : limit_(limit), end_(BenchClock::now() + limit) {}

    bool passed() const { return BenchClock::now() >= end_; }
    // "within its bound of N s", for the line of a probe that stopped at it.
    std::string within() const { return "within its bound of " + std::to_string(limit_.count()) + " s"; }

private:
    std::chrono::seconds limit_;
    BenchClock::time_point end_;
};
