/*
 * Provides the process clock: a steady-clock implementation that is created lazily, or one a test
 * installs, guarded by one mutex.
 */
#include "clock.h"

#include <mutex>
#include <thread>

namespace edid::platform {
namespace {

class SteadyClock : public Clock {
public:
    std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
    void sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

std::mutex clockMutex;
std::shared_ptr<Clock> installed;

} // namespace

std::shared_ptr<Clock> activeClock()
{
    std::lock_guard<std::mutex> lock(clockMutex);
    // Setting null brings this path back, so a fresh steady clock replaces it.
    if (!installed)
        installed = std::make_shared<SteadyClock>();
    return installed;
}

void setActiveClock(std::shared_ptr<Clock> clock)
{
    std::lock_guard<std::mutex> lock(clockMutex);
    installed = std::move(clock);
}

} // namespace edid::platform
