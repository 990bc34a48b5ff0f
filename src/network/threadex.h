#pragma once
// Base of every long-running worker: one thread with a priority code, a stop
// flag the owner sets and a running flag the thread sets around run().
//
// A derived class whose run() loops must set `stop` and join in its own
// destructor: by the time the base destructor runs, run() may no longer call
// into the derived part.

#include <atomic>
#include <cstdint>
#include <string_view>
#include <thread>

namespace quorvel {

class threadex {
public:
    // Priority codes of start() and set_priority().
    enum priority : int { unchanged = 0, time_critical = 1, highest = 2, normal = 3, lowest = 4 };

    threadex() = default;
    threadex(const threadex&) = delete;
    threadex& operator=(const threadex&) = delete;
    virtual ~threadex();

    // Clears `stop`, starts the thread under `name` (cut to the 15 bytes
    // Linux keeps; ps -L and gdb show it) and applies the priority code.
    // Starting while an unjoined thread is attached ends the process.
    void start(int priority_code, std::string_view name);
    // Code 0 leaves the priority; 1-4 as above; anything else is normal.
    void set_priority(int priority_code);
    // Waits for the thread and detaches it from the object; nothing when
    // there is no thread or when called on the thread itself.
    void join();

    bool joinable() const { return thread_.joinable(); }
    // The thread's Linux id, 0 before start.
    pid_t native_id() const { return native_id_.load(); }

    std::atomic<uint8_t> stop{0};
    std::atomic<uint8_t> running{0};

protected:
    virtual void run() = 0;

private:
    std::thread thread_;
    std::atomic<pid_t> native_id_{0};
};

} // namespace quorvel
