#pragma once
// Steps that the probes share as clients: handles loaded until they can be
// shown, sequences of them shown, the preview opened and closed.

#include "bench_support/probe_bound.h"
#include "support/sdk_client.h"

#include <cstdint>
#include <optional>
#include <string>

// Why the answer to a show is no Visible: the time-out, or what it said.
std::string notVisible(const std::optional<sdk_client::handle_state>& state);

// Loads a handle and waits until it can be shown; it is shown for `frames` frames.
bool preload(sdk_client& sdk, uint32_t id, int width, int height, uint8_t level, uint8_t frames = 1);

// Small handles from `firstId` on, each shown for `frames` frames; why they
// are not all ready to render, empty when they are.
std::string preloadSequence(sdk_client& sdk, uint32_t firstId, int count, uint8_t frames, const ProbeBound& bound);

// The handles from `firstId` on in one message 130 without answers.
bool showSequence(sdk_client& sdk, uint32_t firstId, int count);

// Opens (or closes) the preview window at 100,100 with 640 x 400, fitted.
bool preview(sdk_client& sdk, bool open);
