#pragma once
// Waits for a condition that other threads bring about, for at most 10 s, so
// that a hang fails the test instead of blocking it.

#include <chrono>
#include <thread>

template <typename Condition>
bool eventually(Condition condition)
{
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}
