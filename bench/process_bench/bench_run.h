#pragma once
// A run of the figures: the process that those on the link run on, replaced
// after a figure that was not measured, and what one figure measures for
// others.

#include "served.h"

#include <filesystem>

// What the figures of a run share.
struct BenchRun {
    std::filesystem::path folder;
    // The process that the figures on the link run on, and its client.
    Served link;
    int links = 0;
    // Frames dropped by the plain quad sequence, quiet and loaded; below 0
    // when it could not be drawn.
    double quadQuiet = -1.0, quadLoaded = -1.0;
    // The idle figure counts in SLM frames of processor time; 0 until measured.
    double slmFrame = 0.0;
    // Lines not measured before the latest figure on the link began.
    unsigned notMeasuredBefore = 0;
    // False once a process did not serve: none is started again.
    bool serves = true;
};

// Ready for the next figure on the link: the link is replaced by a fresh
// process and client when the figure before was not measured, since answers
// to what timed out may still come on it and be taken for the next figure's.
// False when no process serves.
bool keepLink(BenchRun& run);

// Quits the link's process; false when it did not end with 0. One whose
// last figure was not measured is killed.
bool endLink(BenchRun& run);
