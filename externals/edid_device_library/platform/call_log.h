#pragma once
// The calls a simulated layer was asked, one text each, in order; layers that
// simulate one machine share one log so tests see the order across them.
// A long-running process keeps only the latest calls.

#include <mutex>
#include <deque>
#include <string>
#include <vector>

namespace edid::platform {

class CallLog {
public:
    static constexpr size_t capacity = 10000;

    void add(std::string call);
    std::vector<std::string> entries() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::deque<std::string> entries_;
};

} // namespace edid::platform
