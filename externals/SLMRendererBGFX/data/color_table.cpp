/*
 * Colour tables in one C-heap block, and the builders that fill them. The collectors walk the
 * pixels row by row. For each pixel they write its index of first appearance into the index image
 * while they gather the distinct values. buildColorTable picks the collector by format and turns
 * each value into a float entry.
 */
#include "color_table.h"

#include <algorithm>
#include <cstdlib>
#include <new>

std::shared_ptr<SLMData::ColorTable> SLMData::ColorTable::create(int32_t count)
{
    // A count below 1 gives no table, not a table of no entries.
    if (count < 1)
        return {};
    // The size follows the layout that entries() reads: an int32_t count, then the entries
    // directly after it.
    void* block = std::malloc(sizeof(int32_t) + sizeof(Entry) * size_t(count));
    if (!block)
        return {};
    auto* table = new (block) ColorTable{count};
    for (int32_t i = 0; i < count; ++i)
        new (table->entries() + i) Entry{0.0f, 0.0f, 0.0f, 0.0f};
    // The block is freed with free, as it came from malloc; the types placed in it need no
    // destructor run.
    return std::shared_ptr<ColorTable>(table, [](ColorTable* t) { std::free(t); });
}

namespace {

constexpr size_t maxColors = 256;

template <int BytesPerPixel>
bool collectPalette(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, uint8_t* indexImage,
                    int32_t indexRowLength, std::vector<uint32_t>& values)
{
    if (!pixels || width < 1 || height < 1 || !indexImage)
        return false;
    values.reserve(maxColors);
    // A pitch shorter than the row's pixels, or a negative one, falls back to packed rows: RGB24
    // at width 10 steps 30 bytes.
    const size_t pixelStep = std::max<size_t>(size_t(std::max(pitch, 0)), size_t(width) * BytesPerPixel);
    const size_t indexStep = size_t(std::max(indexRowLength, width));
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* pixel = pixels;
        for (int32_t column = 0; column < width; ++column, pixel += BytesPerPixel) {
            uint32_t value = pixel[0];
            if (BytesPerPixel >= 3)
                value |= uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16;
            // A linear search over the values found so far; the position found is the pixel's
            // index.
            const auto found = std::find(values.begin(), values.end(), value);
            const size_t index = size_t(found - values.begin());
            if (found == values.end())
                values.push_back(value);
            indexImage[column] = uint8_t(index);
        }
        pixels += pixelStep;
        indexImage += indexStep;
        if (values.size() > maxColors)
            return false;
    }
    return true;
}

float channel(uint32_t value, int shift)
{
    // Example: value 0x80FF with shift 8 takes 0x80, and 128 / 255 is about 0.502; shift 0 takes
    // 0xFF, which gives 1.0.
    return float((value >> shift) & 0xFF) / 255.0f;
}

} // namespace

bool collectGray8Palette(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, uint8_t* indexImage,
                         int32_t indexRowLength, std::vector<uint32_t>& values)
{
    return collectPalette<1>(pixels, width, height, pitch, indexImage, indexRowLength, values);
}

bool collectRgb24Palette(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, uint8_t* indexImage,
                         int32_t indexRowLength, std::vector<uint32_t>& values)
{
    return collectPalette<3>(pixels, width, height, pitch, indexImage, indexRowLength, values);
}

bool collectRgba32Palette(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, uint8_t* indexImage,
                          int32_t indexRowLength, std::vector<uint32_t>& values)
{
    return collectPalette<4>(pixels, width, height, pitch, indexImage, indexRowLength, values);
}

bool buildColorTable(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, int32_t pitch,
                     uint8_t* indexImage, int32_t indexRowLength, std::shared_ptr<SLMData::ColorTable>& out)
{
    if (!pixels || width < 1 || height < 1 || !indexImage)
        return false;
    // The values are gathered in a local list, so `out` changes only once the table is complete.
    std::vector<uint32_t> values;
    bool collected;
    switch (format) {
    case SLMData::Grayscale8:
        collected = collectGray8Palette(pixels, width, height, pitch, indexImage, indexRowLength, values);
        break;
    case SLMData::RGB24:
        collected = collectRgb24Palette(pixels, width, height, pitch, indexImage, indexRowLength, values);
        break;
    case SLMData::RGBA32:
        collected = collectRgba32Palette(pixels, width, height, pitch, indexImage, indexRowLength, values);
        break;
    default:
        return false;
    }
    if (!collected)
        return false;

    // There is at least one value, since width and height are at least 1.
    std::shared_ptr<SLMData::ColorTable> table = SLMData::ColorTable::create(int32_t(values.size()));
    if (!table)
        return false;
    SLMData::ColorTable::Entry* entry = table->entries();
    for (uint32_t value : values) {
        // Grey repeats its one byte; the fourth component stays 0.0 throughout.
        const bool gray = format == SLMData::Grayscale8;
        // Values pack the pixel's first byte lowest, so red comes from byte 0, green from byte 1
        // and blue from byte 2.
        entry->red = channel(value, 0);
        entry->green = channel(value, gray ? 0 : 8);
        entry->blue = channel(value, gray ? 0 : 16);
        ++entry;
    }
    out = std::move(table);
    return true;
}
