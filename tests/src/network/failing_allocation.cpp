#include "failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {
thread_local size_t failing_size = 0;
} // namespace

void fail_next_allocation_of(size_t size)
{
    failing_size = size;
}

// Kept in a file of their own, so that no call site sees new and delete as
// a pair of malloc and free.
void* operator new(size_t size)
{
    if (failing_size != 0 && size == failing_size) {
        failing_size = 0;
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}
