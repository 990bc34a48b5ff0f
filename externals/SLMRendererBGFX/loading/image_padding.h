#pragma once
// Small images are repeated to at least 64 x 64 pixels, and 8-bit images are
// widened to whole multiples of 4, so that every texture is large enough for
// the tiled presentation and has 4-byte aligned rows.

#include "data/image_container.h"

#include <cstdint>

constexpr uint32_t paddedMinimumSide = 64;

// Width or height below 64, or (for Grayscale8) not a multiple of 4.
bool needsPadding(uint32_t width, uint32_t height, bool grayscale8);

// Replaces the image (rows `imagePitch` apart, `bytesPerPixel` each pixel) by
// a block of the image allocator: max(side, 64) rounded up to a multiple of
// 4 each way, zero outside the image, the image repeated across and down as
// often as it fits into 64 pixels. The new rows follow each other without a
// gap. False, leaving the image as it was, for an empty image or when the
// memory cannot be had.
bool padImage(ImageContainer& image, uint32_t& imagePitch, uint32_t bytesPerPixel);
