#include "image_container.h"

#include "pixel_block_pool.h"

#include <cstddef>

namespace {

// Image blocks come from the pool of pixel blocks, so that converted and
// padded images of a size in use reuse their memory as the copies do.
class PooledImageAllocator : public ImageAllocator {
public:
    static_assert(alignof(std::max_align_t) >= 16, "malloc's blocks are 16-byte aligned");

    void* allocate(size_t size) override { return processPixelBlocks().take(size); }
    void free(void* block) override { processPixelBlocks().giveBack(block); }
};

} // namespace

ImageAllocator& imageAllocator()
{
    // Never destroyed: threads that still run while the process ends use it.
    static PooledImageAllocator* const allocator = new PooledImageAllocator;
    return *allocator;
}

void freeImage(ImageContainer& image)
{
    if (image.allocator && image.data)
        image.allocator->free(image.data);
    image.allocator = nullptr;
    image.data = nullptr;
}
