#pragma once
// A gate that holds another thread at a point of its work, so that a test
// can act meanwhile: the thread calls pass(), which waits while the gate is
// closed (at most 10 s, so that a fault fails instead of hanging).

#include <chrono>
#include <condition_variable>
#include <mutex>

class Gate {
public:
    explicit Gate(bool open = true) : open_(open) {}

    // Closed again: the next arrival is waited for afresh.
    void close()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = false;
        arrived_ = false;
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Until the thread has reached the gate since it was closed; false after 10 s.
    bool waitForArrival()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return arrived_; });
    }
    // The held thread's side.
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_;
    bool arrived_ = false;
};
