#pragma once
// When the views into windows other than the main one (the preview) run, so
// that they never hold back the main window: in the time that a frame of the
// main window leaves before its present, judged by how long they took the
// last time. When that has left no time for a while, they run right after
// the main window's present, at a lower rate.

#include <chrono>

namespace bgfx::detail {

class OtherWindowSchedule {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kLongestWait = std::chrono::milliseconds(200);

    // Started at `now`, they would be done by `boundary`.
    bool fitsBefore(Clock::time_point now, Clock::time_point boundary) const { return now + cost_ <= boundary; }
    // They last ran kLongestWait or longer before `now` (or never).
    bool overdue(Clock::time_point now) const { return !ran_ || now - lastEnd_ >= kLongestWait; }
    void ran(Clock::time_point start, Clock::time_point end)
    {
        cost_ = end - start;
        lastEnd_ = end;
        ran_ = true;
    }

private:
    Clock::duration cost_{};
    Clock::time_point lastEnd_{};
    bool ran_ = false;
};

} // namespace bgfx::detail
