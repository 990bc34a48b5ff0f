/*
 * Checks which image sizes are padded and how padImage builds the padded image. The padded image
 * repeats the source as many whole times as fit across and down, and fills the rest with zeros.
 * padImage gives the source back to its own allocator and takes new, 16-byte-aligned memory from
 * imageAllocator(). It also rewrites the caller's pitch to the packed row length.
 */
#include "externals/SLMRendererBGFX/data/counting_allocator.h"
#include "loading/image_padding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Each byte depends on x, y and channel, so a repeat copied from the wrong place or a zero where
// data belongs shows up when compared with x % width and y % height.
uint8_t sourceByte(uint32_t x, uint32_t y, uint32_t channel)
{
    return uint8_t(x * 7 + y * 13 + channel * 3 + 1);
}

TEST(ImagePadding, WhichImagesArePadded)
{
    struct Case {
        uint32_t width, height;
        bool grayscale8;
        bool padded;
    };
    // Sides under 64 are padded. Only 8-bit grayscale images must also have sides that are
    // multiples of 4, so 66 x 64 is padded only when grayscale8 is set.
    const Case cases[] = {
        {64, 64, true, false},  {63, 64, false, true},  {64, 63, false, true},  {66, 64, false, false},
        {66, 64, true, true},   {64, 66, true, true},   {68, 68, true, false},  {100, 70, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(needsPadding(c.width, c.height, c.grayscale8), c.padded) << c.width << "x" << c.height;
}

TEST(ImagePadding, SmallImagesRepeatAndTheRestIsZero)
{
    struct Case {
        uint32_t width, height, bytesPerPixel, pitch;
        uint32_t paddedWidth, paddedHeight;
        uint32_t copiesAcross, copiesDown;
    };
    // Copies across is the padded width divided by the source width, rounded down: 64 / 10 = 6 and
    // 64 / 7 = 9. A 1-byte-per-pixel side of 65 grows to 68 and 70 grows to 72.
    const Case cases[] = {
        {32, 32, 1, 32, 64, 64, 2, 2},    // twice across and down
        {10, 10, 3, 30, 64, 64, 6, 6},    // columns and rows 60-63 stay 0
        {100, 70, 1, 100, 100, 72, 1, 1}, // rows 70 and 71 stay 0
        {65, 65, 1, 65, 68, 68, 1, 1},
        {40, 100, 4, 160, 64, 100, 1, 1}, // 64 / 40 = 1: no repeat across
        {7, 3, 1, 11, 64, 64, 9, 21},     // source rows 11 bytes apart
    };
    // The sources come from a counting allocator, so the freed count shows that padImage releases
    // the image it replaces.
    CountingAllocator allocator;
    int sources = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bytesPerPixel);
        auto* source = static_cast<uint8_t*>(allocator.allocate(size_t(c.pitch) * c.height));
        // Bytes between the end of a row and the pitch stay 0xEE. In the 7 x 3 case, with 11-byte
        // rows, that is 4 bytes, and copying them would break the comparison.
        std::memset(source, 0xEE, size_t(c.pitch) * c.height);
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x)
                for (uint32_t b = 0; b < c.bytesPerPixel; ++b)
                    source[y * c.pitch + x * c.bytesPerPixel + b] = sourceByte(x, y, b);
        ImageContainer image;
        image.allocator = &allocator;
        image.data = source;
        image.width = c.width;
        image.height = c.height;
        uint32_t pitch = c.pitch;
        ++sources;

        ASSERT_TRUE(padImage(image, pitch, c.bytesPerPixel));
        EXPECT_EQ(allocator.freed, sources) << "the former image is given back";
        ASSERT_EQ(image.width, c.paddedWidth);
        ASSERT_EQ(image.height, c.paddedHeight);
        // The new pitch is packed: for 10 x 10 RGB24 it becomes 64 * 3 = 192.
        EXPECT_EQ(pitch, c.paddedWidth * c.bytesPerPixel);
        EXPECT_EQ(image.size, pitch * c.paddedHeight);
        EXPECT_EQ(image.allocator, &imageAllocator());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(image.data) % 16, 0u);

        const auto* padded = static_cast<const uint8_t*>(image.data);
        int wrong = 0;
        for (uint32_t y = 0; y < c.paddedHeight; ++y) {
            for (uint32_t x = 0; x < c.paddedWidth; ++x) {
                // A pixel is filled only inside the whole copies, for example columns 0-59 for a
                // 10-wide source. Everything beyond is expected to be 0.
                const bool filled = x < c.copiesAcross * c.width && y < c.copiesDown * c.height;
                for (uint32_t b = 0; b < c.bytesPerPixel; ++b) {
                    const uint8_t expected = filled ? sourceByte(x % c.width, y % c.height, b) : 0;
                    // At most three mismatches are reported per case, to keep the output readable.
                    if (padded[y * pitch + x * c.bytesPerPixel + b] != expected && ++wrong <= 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << " byte " << b;
                }
            }
        }
        // The padded image belongs to imageAllocator(), so it is released through freeImage.
        freeImage(image);
    }
}

// padImage returns false for an image with no data or a zero side, and leaves data pointing at the
// caller's byte.
TEST(ImagePadding, EmptyImagesStayAsTheyAre)
{
    ImageContainer image;
    uint32_t pitch = 0;
    EXPECT_FALSE(padImage(image, pitch, 1));
    uint8_t pixel = 9;
    image.data = &pixel;
    image.width = 0;
    image.height = 1;
    EXPECT_FALSE(padImage(image, pitch, 1));
    EXPECT_EQ(image.data, &pixel);
}

} // namespace
