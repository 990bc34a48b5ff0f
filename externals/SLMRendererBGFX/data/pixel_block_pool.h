#pragma once
// Blocks of the C heap for the pixels of loads, one kept per size once given
// back, for the next load of that size. Blocks of a MiB and more are mapped
// afresh for every allocation (the process fixes malloc's threshold so that
// released blocks go back to the system), so without the pool every load of
// a new pattern would fault its pages in again. A load's pixels go back
// once uploaded, so one block per size serves a client that loads pattern
// after pattern, and a burst of loads leaves no more than that behind. What
// the pool holds idle is bounded; the oldest idle blocks go first.

#include <cstddef>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>

class PixelBlockPool {
public:
    explicit PixelBlockPool(size_t idleBound) : idleBound_(idleBound) {}
    ~PixelBlockPool();
    PixelBlockPool(const PixelBlockPool&) = delete;
    PixelBlockPool& operator=(const PixelBlockPool&) = delete;

    // A block of `bytes` (aligned as malloc aligns), an idle one of that size
    // when there is one; null when the memory cannot be had.
    void* take(size_t bytes);
    // Keeps a block that `take` gave for a later take of its size, unless one
    // of that size is kept already, within the bound; frees any other block
    // with free().
    void giveBack(void* block);
    // Frees every idle block.
    void releaseIdle();
    size_t idleBytes() const;

private:
    struct Idle {
        void* block;
        size_t bytes;
    };
    using IdleList = std::list<Idle>;

    // Under the mutex: takes the oldest idle block out.
    Idle takeOldest();

    const size_t idleBound_;
    mutable std::mutex mutex_;
    std::unordered_map<void*, size_t> lent_;
    IdleList idle_; // oldest first
    std::map<size_t, IdleList::iterator> idleBySize_;
    size_t idleBytes_ = 0;
};

// The process's pool of pixel blocks: at most 64 MiB idle.
PixelBlockPool& processPixelBlocks();
