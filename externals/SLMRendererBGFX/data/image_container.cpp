#include "image_container.h"

#include <cstdlib>

namespace {

class AlignedImageAllocator : public ImageAllocator {
public:
    static constexpr size_t alignment = 16;

    void* allocate(size_t size) override
    {
        // aligned_alloc wants a whole number of alignment units.
        const size_t rounded = (size + alignment - 1) / alignment * alignment;
        if (rounded < size)
            return nullptr;
        return std::aligned_alloc(alignment, rounded ? rounded : alignment);
    }

    void free(void* block) override { std::free(block); }
};

} // namespace

ImageAllocator& imageAllocator()
{
    static AlignedImageAllocator allocator;
    return allocator;
}

void freeImage(ImageContainer& image)
{
    if (image.allocator && image.data)
        image.allocator->free(image.data);
    image.allocator = nullptr;
    image.data = nullptr;
}
