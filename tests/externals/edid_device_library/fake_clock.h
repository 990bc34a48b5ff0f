#pragma once
// A clock that moves only when slept on, so that retries and caches run in
// no time; it keeps what it was asked to sleep.

#include "platform/clock.h"

#include <atomic>
#include <mutex>
#include <vector>

class FakeClock : public edid::platform::Clock {
public:
    std::chrono::steady_clock::time_point now() override
    {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(elapsed_.load()));
    }
    void sleep(std::chrono::milliseconds duration) override
    {
        elapsed_ += duration.count();
        std::lock_guard<std::mutex> lock(mutex_);
        sleeps_.push_back(duration);
    }
    std::vector<std::chrono::milliseconds> sleeps() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return sleeps_;
    }

private:
    std::atomic<int64_t> elapsed_{0};
    mutable std::mutex mutex_;
    std::vector<std::chrono::milliseconds> sleeps_;
};
