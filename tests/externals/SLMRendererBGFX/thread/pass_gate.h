#pragma once
// A gate that holds the render thread inside a pass, so that a test can
// queue commands meanwhile and have the next pass take them together. Open
// at first; while closed, a pass that reaches it waits (at most 10 s).

#include <chrono>
#include <condition_variable>
#include <mutex>

class PassGate {
public:
    void close()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = false;
        waiting_ = false;
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Until a pass waits at the closed gate; false after 10 s.
    bool waitForPass()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return waiting_; });
    }
    // The render thread's side.
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        waiting_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    bool waiting_ = false;
};
