#pragma once
// The link's speed: the round trip of a ping, and the throughput of
// message 50, each beside raw loopback TCP (bench_support/raw_link.h).

#include "support/sdk_client.h"

#include <cstdint>

// The round trip, in alternate rounds with its references, so that all meet
// the same background: the process's start-up drawing and its repaints load
// the machine too.
void roundTrip(sdk_client& sdk);

// Images of `what` (its format, size and bytes a pixel) loaded by message 50,
// shown after loading and not, beside the same bytes over raw loopback TCP;
// handles `firstId` and the one after it.
void throughput(sdk_client& sdk, const char* what, uint8_t format, int width, int height, int bytesPerPixel,
                uint32_t firstId);
