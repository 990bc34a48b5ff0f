/*
 * Keeps a mutex-guarded, bounded log of call texts in arrival order. entries returns a copy.
 */
#include "call_log.h"

namespace edid::platform {

void CallLog::add(std::string call)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // At capacity the oldest entry is dropped first, so the log never exceeds 10000 entries.
    if (entries_.size() == capacity)
        entries_.pop_front();
    entries_.push_back(std::move(call));
}

std::vector<std::string> CallLog::entries() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::vector<std::string>(entries_.begin(), entries_.end());
}

void CallLog::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

} // namespace edid::platform
