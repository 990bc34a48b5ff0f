#pragma once
// Clocks of the benchmarks.

#include <chrono>
#include <ctime>

using BenchClock = std::chrono::steady_clock;

inline double seconds(BenchClock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// Processor seconds of this process, all threads.
inline double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}
