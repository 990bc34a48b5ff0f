#pragma once
// An image allocator that counts the blocks given back to it.

#include "data/image_container.h"

struct CountingAllocator : ImageAllocator {
    void* allocate(size_t size) override { return imageAllocator().allocate(size); }
    void free(void* block) override
    {
        ++freed;
        imageAllocator().free(block);
    }
    int freed = 0;
};
