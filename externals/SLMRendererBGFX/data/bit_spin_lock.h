#pragma once
// One-bit spin lock (bit 0 of a 32-bit word) for records that are copied in a
// few instructions; usable with std::lock_guard.

#include <atomic>
#include <cstdint>
#include <thread>

class BitSpinLock {
public:
    void lock() noexcept
    {
        while (word_.fetch_or(1u, std::memory_order_acquire) & 1u)
            std::this_thread::yield();
    }
    void unlock() noexcept { word_.store(0u, std::memory_order_release); }

private:
    std::atomic<uint32_t> word_{0};
};
