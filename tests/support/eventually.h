#pragma once
// Waits for a condition that other threads bring about, for at most `limit`
// (10 s unless said), so that a hang fails the test instead of blocking it.
// A condition that is costly to ask, such as a look at the screen, is asked
// again only after a longer `pause`.

#include <chrono>
#include <thread>

template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10),
                std::chrono::milliseconds pause = std::chrono::milliseconds(1))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}
