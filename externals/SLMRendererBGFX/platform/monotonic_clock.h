#pragma once

#include <cstdint>

// CLOCK_MONOTONIC in nanoseconds: the clock of the process time base and of
// the clients' issue times.
int64_t monotonicNanoseconds();
