#pragma once
// The image a texture is made from: either a block of the image allocator or a
// view of pixels that someone else owns (no allocator, nothing freed).

#include <bgfx/bgfx.h>

#include <cstddef>
#include <cstdint>

class ImageAllocator {
public:
    virtual ~ImageAllocator() = default;
    // Null when the memory cannot be had.
    virtual void* allocate(size_t size) = 0;
    virtual void free(void* block) = 0;
};

// The process-wide allocator of image blocks; every block is 16-byte aligned.
ImageAllocator& imageAllocator();

struct ImageContainer {
    ImageAllocator* allocator = nullptr;
    void* data = nullptr;
    bgfx::TextureFormat::Enum format = bgfx::TextureFormat::Unknown;
    uint32_t orientation = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint16_t numLayers = 0;
    uint8_t numMips = 0;
    bool hasAlpha = false;
    bool cubeMap = false;
    bool srgb = false;
};

// Returns the block to its allocator, if it has one, and empties allocator and
// data pointer.
void freeImage(ImageContainer& image);
