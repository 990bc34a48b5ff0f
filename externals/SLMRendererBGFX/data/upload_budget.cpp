#include "upload_budget.h"

#include <cstdlib>

namespace {

constexpr size_t kDefaultBoundMiB = 512;

size_t processBound()
{
    size_t mib = kDefaultBoundMiB;
    if (const char* seam = std::getenv("PIXOLUNE_UPLOAD_BOUND_MIB"))
        if (const unsigned long long value = std::strtoull(seam, nullptr, 10); value > 0 && value < (1ull << 20))
            mib = size_t(value);
    return mib << 20;
}

} // namespace

bool UploadBudget::reserve(size_t bytes)
{
    if (!fits(bytes))
        return false;
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [&] { return bytes <= bound_ - reserved_; });
    reserved_ += bytes;
    return true;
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
    static UploadBudget budget(processBound());
    return budget;
}
