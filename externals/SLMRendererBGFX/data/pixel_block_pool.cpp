/*
 * Lends heap blocks and keeps at most one idle block per exact byte size for a later take. lent_
 * remembers the size of every block out on loan so giveBack can file it. Idle blocks sit in idle_,
 * oldest first, and are indexed by size in idleBySize_. All bookkeeping happens under one mutex,
 * while malloc and free run outside it.
 */
#include "pixel_block_pool.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr size_t kProcessIdleBound = size_t(64) << 20;

} // namespace

PixelBlockPool::~PixelBlockPool()
{
    releaseIdle();
}

void* PixelBlockPool::take(size_t bytes)
{
    // malloc refuses these as well; a sanitizer's malloc would end the process.
    if (bytes > size_t(PTRDIFF_MAX))
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only an exact size matches: a 4 MiB request never takes an idle 8 MiB block.
        const auto found = idleBySize_.find(bytes);
        if (found != idleBySize_.end()) {
            void* block = found->second->block;
            idle_.erase(found->second);
            idleBySize_.erase(found);
            idleBytes_ -= bytes;
            lent_.emplace(block, bytes);
            return block;
        }
    }
    // A zero-byte request still gets a real block, so null keeps meaning failure; the lent size
    // stays recorded as 0.
    void* block = std::malloc(bytes ? bytes : 1);
    if (!block)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    lent_.emplace(block, bytes);
    return block;
}

void PixelBlockPool::giveBack(void* block)
{
    if (!block)
        return;
    std::vector<void*> freed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto lent = lent_.find(block);
        const size_t bytes = lent != lent_.end() ? lent->second : 0;
        // A block is freed instead of kept when the pool did not lend it, when it alone is larger
        // than the bound, or when a block of its size is already idle.
        const bool keep = lent != lent_.end() && bytes <= idleBound_ && !idleBySize_.count(bytes);
        if (lent != lent_.end())
            lent_.erase(lent);
        if (keep) {
            // Evicts from the front until the block fits. For example, with a 64 MiB bound and 60
            // MiB idle, giving back 8 MiB frees old blocks until at most 56 MiB stays idle.
            while (idleBytes_ + bytes > idleBound_)
                freed.push_back(takeOldest().block);
            idleBySize_.emplace(bytes, idle_.insert(idle_.end(), Idle{block, bytes}));
            idleBytes_ += bytes;
        } else {
            freed.push_back(block);
        }
    }
    for (void* each : freed)
        std::free(each);
}

void PixelBlockPool::releaseIdle()
{
    // The list is swapped out under the lock and freed after it, so the frees never hold up take
    // or giveBack.
    IdleList idle;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        idle.swap(idle_);
        idleBySize_.clear();
        idleBytes_ = 0;
    }
    for (const Idle& each : idle)
        std::free(each.block);
}

size_t PixelBlockPool::idleBytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return idleBytes_;
}

PixelBlockPool::Idle PixelBlockPool::takeOldest()
{
    // The caller guarantees idle_ is not empty: giveBack loops only while idle bytes exceed the
    // bound minus a size no larger than the bound, which needs some idle block of nonzero size.
    const Idle oldest = idle_.front();
    idleBySize_.erase(oldest.bytes);
    idle_.pop_front();
    idleBytes_ -= oldest.bytes;
    return oldest;
}

PixelBlockPool& processPixelBlocks()
{
    // Never destroyed: handles may give blocks back while the process ends.
    static PixelBlockPool* const pool = new PixelBlockPool(kProcessIdleBound);
    return *pool;
}
