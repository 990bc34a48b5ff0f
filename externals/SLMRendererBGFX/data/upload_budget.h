#pragma once
// The pixel bytes that handles queued for upload hold on the way to the
// render thread, bounded: a client that loads faster than the render thread
// uploads makes its serving thread wait for room instead of filling the
// memory. The bound limits the sum, not one load: a load larger than the
// bound is admitted alone, once nothing else is reserved.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

class UploadBudget {
public:
    // `whenShort` runs, outside the lock, each time a reservation has to
    // wait: memory kept idle for reuse can be given back first.
    explicit UploadBudget(size_t bound, std::function<void()> whenShort = {})
        : bound_(bound), whenShort_(std::move(whenShort))
    {
    }
    UploadBudget(const UploadBudget&) = delete;
    UploadBudget& operator=(const UploadBudget&) = delete;

    // Waits until the bytes fit beside what is reserved, or until nothing is
    // reserved, and reserves them.
    void reserve(size_t bytes);
    void giveBack(size_t bytes);
    size_t reserved() const;

private:
    bool admits(size_t bytes) const
    {
        return bytes == 0 || reserved_ == 0 || (reserved_ <= bound_ && bytes <= bound_ - reserved_);
    }

    const size_t bound_;
    const std::function<void()> whenShort_;
    mutable std::mutex mutex_;
    std::condition_variable room_;
    size_t reserved_ = 0;
};

// The process's budget: 512 MiB, or as many MiB as PIXOLUNE_UPLOAD_BOUND_MIB
// says (tests, to reach the bound with few loads). Short of room, it gives
// back the pixel blocks and textures kept idle for reuse.
UploadBudget& processUploadBudget();
