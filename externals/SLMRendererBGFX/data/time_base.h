#pragma once
// The process time base: the monotonic clock read while static data are
// initialised, before main. Every state time stamp counts from it.

#include <cstdint>

// The base in nanoseconds on the monotonic clock.
int64_t timeBaseNanoseconds();

// Milliseconds since the base; 32-bit time fields keep the low bits.
int64_t millisecondsSinceStart();

// A time on the same clock (nanoseconds, as the clients' issue times are) as
// milliseconds since the base, truncated toward zero; saturated where the
// difference leaves 64 bits.
int64_t toMillisecondsSinceStart(int64_t nanoseconds);
