#pragma once
// The hook that ends serving: installed and withdrawn by the serving thread,
// called by the tray's "Close SLM Window" on the main thread. A call runs
// under the holder's lock, so withdrawing waits for a running call and the
// connection the hook refers to outlives every call. The hook itself must
// neither install nor withdraw.

#include <functional>
#include <mutex>

class QuitHook {
public:
    void install(std::function<void()> hook);
    void withdraw();
    // Calls the hook when one is installed; true when it was called.
    bool operator()();

private:
    std::mutex mutex;
    std::function<void()> hook;
};
