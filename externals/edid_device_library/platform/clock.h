#pragma once
// Time as the vendor layers and their callers see it: retries wait by it and
// caches age by it. Tests install a clock that moves only when slept on.

#include <chrono>
#include <memory>

namespace edid::platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleep(std::chrono::milliseconds duration) = 0;
};

// The system's steady clock unless another was installed.
std::shared_ptr<Clock> activeClock();

// Replaces the clock; null restores the system's.
void setActiveClock(std::shared_ptr<Clock> clock);

} // namespace edid::platform
