/*
 * Starts half the hardware threads, at least one, each spinning on volatile arithmetic until the
 * destructor sets the stop flag and joins them all.
 */
#include "core_load.h"

#include <algorithm>

CoreLoad::CoreLoad()
{
    const unsigned count = std::max(1u, std::thread::hardware_concurrency() / 2);
    for (unsigned i = 0; i < count; ++i)
        workers_.emplace_back([this] {
            volatile double sum = 0.0;
            while (!stop_.load(std::memory_order_relaxed))
                for (int step = 0; step < 100000; ++step)
                    sum = sum * 0.999 + step;
        });
}

CoreLoad::~CoreLoad()
{
    stop_.store(true);
    for (std::thread& worker : workers_)
        worker.join();
}
