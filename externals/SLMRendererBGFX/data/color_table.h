#pragma once
// Colour tables: RGBA colours that a handle's 8-bit values are looked up in,
// and the builders that turn an image of few colours into an index image and
// a table.

#include "slm_data.h"

#include <cstdint>
#include <memory>
#include <vector>

// One block from the C heap: the count, then that many entries directly
// behind it. Never changed once filled; shared between handles.
struct SLMData::ColorTable {
    struct Entry {
        float red;
        float green;
        float blue;
        float fourth;
    };

    int32_t count;

    Entry* entries() { return reinterpret_cast<Entry*>(reinterpret_cast<char*>(this) + sizeof(int32_t)); }
    const Entry* entries() const
    {
        return reinterpret_cast<const Entry*>(reinterpret_cast<const char*>(this) + sizeof(int32_t));
    }

    // A table of `count` entries of 0.0; empty for a count below 1 or when the
    // memory cannot be had.
    static std::shared_ptr<ColorTable> create(int32_t count);
};

// Builds the index image (one byte a pixel, rows max(indexRowLength, width)
// apart) and a table of the distinct colours in order of first appearance
// from Grayscale8, RGB24 or RGBA32 pixels (rows max(pitch, width x bytes)
// apart). False, leaving `out` as it was, for invalid arguments, another
// format, or more than 256 colours.
bool buildColorTable(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, int32_t pitch,
                     uint8_t* indexImage, int32_t indexRowLength, std::shared_ptr<SLMData::ColorTable>& out);

// The collectors, one per pixel width (1, 3, 4 bytes). A value is the pixel's
// first three bytes (one for grey) packed from the low end; the fourth byte
// of RGBA32 is not looked at. They stop with false at the end of the row in
// which the list passed 256 values.
bool collectGray8Palette(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, uint8_t* indexImage,
                         int32_t indexRowLength, std::vector<uint32_t>& values);
bool collectRgb24Palette(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, uint8_t* indexImage,
                         int32_t indexRowLength, std::vector<uint32_t>& values);
bool collectRgba32Palette(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, uint8_t* indexImage,
                          int32_t indexRowLength, std::vector<uint32_t>& values);
