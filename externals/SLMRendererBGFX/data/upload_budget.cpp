#include "upload_budget.h"

#include "pixel_block_pool.h"

#include <bgfx_gl/idle_textures.h>

#include <cstdlib>

namespace {

constexpr size_t kDefaultBoundMiB = 512;

// Test seam: PIXOLUNE_UPLOAD_BOUND_MIB, a whole number of MiB from 1 to
// 1048575, bounds the budget instead, so that a test reaches the bound with a
// few loads; another value leaves it at 512 MiB.
size_t processBound()
{
    size_t mib = kDefaultBoundMiB;
    if (const char* seam = std::getenv("PIXOLUNE_UPLOAD_BOUND_MIB"))
        if (const unsigned long long value = std::strtoull(seam, nullptr, 10); value > 0 && value < (1ull << 20))
            mib = size_t(value);
    return mib << 20;
}

void releaseIdleMemory()
{
    processPixelBlocks().releaseIdle();
    bgfx_gl::releaseIdleTextures();
}

} // namespace

void UploadBudget::reserve(size_t bytes)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!admits(bytes) && whenShort_) {
        lock.unlock();
        whenShort_();
        lock.lock();
    }
    room_.wait(lock, [&] { return admits(bytes); });
    reserved_ += bytes;
}

void UploadBudget::giveBack(size_t bytes)
{
    if (bytes == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reserved_ -= bytes;
    }
    room_.notify_all();
}

size_t UploadBudget::reserved() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return reserved_;
}

UploadBudget& processUploadBudget()
{
    // Never destroyed: threads that still run while the process ends use it.
    static UploadBudget* const budget = new UploadBudget(processBound(), releaseIdleMemory);
    return *budget;
}
