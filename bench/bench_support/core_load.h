#pragma once
// Keeps half of the machine's cores busy with plain arithmetic while it
// lives, as other programs on a loaded machine would.

#include <atomic>
#include <thread>
#include <vector>

class CoreLoad {
public:
    CoreLoad();
    ~CoreLoad();
    CoreLoad(const CoreLoad&) = delete;
    CoreLoad& operator=(const CoreLoad&) = delete;

    unsigned threads() const { return unsigned(workers_.size()); }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> workers_;
};
