/*
 * Checks the image allocator and freeImage: blocks come back 16-byte aligned even for size zero,
 * an impossible size gives null, and freeImage hands a block back only when the container names an
 * allocator, clearing the data pointer either way.
 */
#include "counting_allocator.h"
#include "data/image_container.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(ImageAllocator, BlocksAreSixteenByteAligned)
{
    for (size_t size : {size_t(0), size_t(1), size_t(17), size_t(4096 * 3 + 5)}) {
        void* block = imageAllocator().allocate(size);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
        std::memset(block, 0xAB, size);
        imageAllocator().free(block);
    }
    // A size near SIZE_MAX cannot be met, so allocation returns null instead of a block.
    EXPECT_EQ(imageAllocator().allocate(SIZE_MAX - 3), nullptr);
}

TEST(ImageAllocator, FreeImageReturnsOnlyOwnedBlocks)
{
    CountingAllocator allocator;

    ImageContainer owned;
    owned.allocator = &allocator;
    owned.data = allocator.allocate(64);
    freeImage(owned);
    EXPECT_EQ(allocator.freed, 1);
    EXPECT_EQ(owned.allocator, nullptr);
    EXPECT_EQ(owned.data, nullptr);
    // With the allocator and data cleared by the first call, a second call frees nothing.
    freeImage(owned);
    EXPECT_EQ(allocator.freed, 1);

    uint8_t pixels[4];
    ImageContainer view;
    view.data = pixels;
    freeImage(view);
    EXPECT_EQ(view.data, nullptr);
    EXPECT_EQ(allocator.freed, 1);
}

} // namespace
