#pragma once
// The pixel bytes that handles queued for upload hold on the way to the
// render thread, bounded: a client that loads faster than the render thread
// uploads makes its serving thread wait for room instead of filling the
// memory.

#include <condition_variable>
#include <cstddef>
#include <mutex>

class UploadBudget {
public:
    explicit UploadBudget(size_t bound) : bound_(bound) {}
    UploadBudget(const UploadBudget&) = delete;
    UploadBudget& operator=(const UploadBudget&) = delete;

    // False at once when `bytes` alone exceed the bound: they can never fit.
    // Otherwise waits until they fit beside what is reserved, and reserves them.
    bool reserve(size_t bytes);
    void giveBack(size_t bytes);
    bool fits(size_t bytes) const { return bytes <= bound_; }
    size_t reserved() const;

private:
    const size_t bound_;
    mutable std::mutex mutex_;
    std::condition_variable room_;
    size_t reserved_ = 0;
};

// The process's budget: 512 MiB, or as many MiB as PIXOLUNE_UPLOAD_BOUND_MIB
// says (tests, to reach the bound with few loads).
UploadBudget& processUploadBudget();
