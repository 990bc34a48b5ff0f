/*
 * Decides whether an image needs enlarging and builds the enlarged copy: sides under 64 are filled
 * by repeating the image, and sides are rounded up to multiples of 4. padImage allocates from
 * imageAllocator and fills the new block completely before it frees the old image. It then
 * rewrites the caller's pitch to the new packed row length.
 */
#include "image_padding.h"

#include "process/support/utilities.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

uint32_t paddedSide(uint32_t side)
{
    // A side of 10 becomes (64 + 3) / 4 * 4 = 64, and a side of 70 becomes 72.
    return (std::max(side, paddedMinimumSide) + 3) / 4 * 4;
}

} // namespace

bool needsPadding(uint32_t width, uint32_t height, bool grayscale8)
{
    return width < paddedMinimumSide || height < paddedMinimumSide ||
           (grayscale8 && (width % 4 != 0 || height % 4 != 0));
}

bool padImage(ImageContainer& image, uint32_t& imagePitch, uint32_t bytesPerPixel)
{
    const size_t width = image.width;
    const size_t height = image.height;
    if (!image.data || width == 0 || height == 0 || bytesPerPixel == 0)
        return false;
    const size_t paddedWidth = paddedSide(image.width);
    const size_t paddedHeight = paddedSide(image.height);
    const size_t row = width * bytesPerPixel;
    const size_t paddedRow = paddedWidth * bytesPerPixel;
    const size_t size = paddedRow * paddedHeight;
    // image.size and imagePitch are 32-bit, so a larger block is refused before anything is
    // allocated.
    if (size > std::numeric_limits<uint32_t>::max())
        return false;
    auto* block = static_cast<uint8_t*>(imageAllocator().allocate(size));
    if (!block)
        return false;
    std::memset(block, 0, size);

    const auto* source = static_cast<const uint8_t*>(image.data);
    for (size_t y = 0; y < height; ++y)
        std::memcpy(block + y * paddedRow, source + y * imagePitch, row);
    if (width < paddedMinimumSide) {
        // Only whole copies fit: a width of 10 gives 6 copies, and the columns past 60 keep their
        // zeros.
        const size_t across = paddedMinimumSide / width;
        for (size_t y = 0; y < height; ++y)
            fill_repeat(block + y * paddedRow, across * row, row);
    }
    if (height < paddedMinimumSide)
        fill_repeat(block, paddedMinimumSide / height * height * paddedRow, height * paddedRow);

    freeImage(image);
    image.allocator = &imageAllocator();
    image.data = block;
    image.width = uint32_t(paddedWidth);
    image.height = uint32_t(paddedHeight);
    image.size = uint32_t(size);
    imagePitch = uint32_t(paddedRow);
    return true;
}
