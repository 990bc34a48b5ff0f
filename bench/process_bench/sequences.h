#pragma once
// Sequences of handles shown in turn, one frame each: the frames they drop
// beside a plain quad sequence of this process on the same present path.

#include "bench_support/probe_bound.h"
#include "support/sdk_client.h"

#include <cstdint>
#include <string>
#include <utility>

// The handles of such a sequence, and the frames it takes.
inline constexpr int sequenceLength = 240;

// Frames dropped by a sequence of plain textured quads of the SLM's size,
// drawn by this process through the rendering layer's present path, quiet
// and with half of the cores busy.
std::pair<double, double> quadSequenceDropped();

// The seconds a sequence of 240 handles of duration 1 takes, 0 when it
// failed; `conditions` says what ran beside it.
double sequence(sdk_client& sdk, const std::string& conditions, double referenceDropped, const ProbeBound& bound);

// The sequence with half of the cores kept busy beside it, as beside its
// reference: other programs on a loaded machine.
void loadedSequence(sdk_client& sdk, double referenceDropped);

// Seconds until the handles from `firstId` on, shown in one message 130 and
// of `frames` frames in all, have been shown; 0 when they were not within
// the link's patience beyond them drawn at a fifth of the refresh rate,
// which a heavily loaded machine comes down to.
double timedSequence(sdk_client& sdk, uint32_t firstId, int count, int frames);

// Why such a sequence of `frames` frames has no figure.
std::string notOver(int frames);
