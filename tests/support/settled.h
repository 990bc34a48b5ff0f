#pragma once
// A picture of a window once the window has settled: read again and again
// until two readings in a row agree, so that a picture is never taken half
// drawn, nor while something still moves in it (a busy indicator, a
// countdown). For at most 10 s, so that a window that never settles fails
// the test instead of blocking it.

#include "support/eventually.h"

#include <chrono>
#include <functional>
#include <optional>

// `read` gives a picture; `same` tells whether two are alike. Nullopt when
// the pictures still changed when the time was up.
template <typename Read, typename Same = std::equal_to<>>
auto settled(Read read, Same same = Same{}) -> std::optional<decltype(read())>
{
    std::optional<decltype(read())> last;
    bool agreed = false;
    eventually(
        [&] {
            auto now = read();
            agreed = last && same(*last, now);
            last = std::move(now);
            return agreed;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(50));
    if (!agreed)
        return std::nullopt;
    return last;
}
