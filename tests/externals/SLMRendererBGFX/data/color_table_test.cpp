/*
 * Tests the colour table builder: a table is a count followed directly by float entries, and
 * buildColorTable maps each pixel of an 8-bit grey, RGB24 or RGBA32 image to a byte index into a
 * table of its distinct colours. Each case fills the index image with 0xEE first, so any index the
 * builder did not write stays visible, and compares the indices and the flattened table with
 * hand-worked values.
 */
#include "data/color_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Table = std::shared_ptr<SLMData::ColorTable>;

// Lays the entries out as red, green, blue, fourth, one entry after another in table order, so a
// whole table compares as one vector.
std::vector<float> flatten(const Table& table)
{
    std::vector<float> values;
    for (int32_t i = 0; i < table->count; ++i) {
        const auto& e = table->entries()[i];
        values.insert(values.end(), {e.red, e.green, e.blue, e.fourth});
    }
    return values;
}

TEST(ColorTable, Create)
{
    // A count of zero or below yields no table; a positive count yields that many entries, all
    // zero.
    EXPECT_EQ(SLMData::ColorTable::create(0), nullptr);
    EXPECT_EQ(SLMData::ColorTable::create(-4), nullptr);
    const Table table = SLMData::ColorTable::create(3);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, 3);
    EXPECT_EQ(flatten(table), std::vector<float>(12, 0.0f));
    // The entries follow the count without a gap.
    EXPECT_EQ(reinterpret_cast<char*>(table->entries()), reinterpret_cast<char*>(table.get()) + 4);
}

TEST(ColorTable, ColoursInOrderOfFirstAppearance)
{
    // Expected channel values are the pixel bytes scaled by 1/255.
    const float v7 = 7 / 255.0f, v3 = 3 / 255.0f, v9 = 9 / 255.0f;
    const struct {
        const char* name;
        int32_t format;
        std::vector<uint8_t> pixels;  // one row
        std::vector<uint8_t> indices;
        std::vector<float> table;
    } cases[] = {
        {"grey", SLMData::Grayscale8, {7, 3, 7, 9}, {0, 1, 0, 2},
         {v7, v7, v7, 0, v3, v3, v3, 0, v9, v9, v9, 0}},
        {"rgb", SLMData::RGB24, {1, 2, 3, 4, 5, 6, 1, 2, 3}, {0, 1, 0},
         {1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 0, 4 / 255.0f, 5 / 255.0f, 6 / 255.0f, 0}},
        {"rgba ignores the fourth byte", SLMData::RGBA32, {10, 20, 30, 1, 10, 20, 30, 2, 10, 20, 30, 255}, {0, 0, 0},
         {10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 0}},
    };
    // For grey 7, 3, 7, 9 the first 7 gets index 0, 3 gets 1, the second 7 reuses 0 and 9 gets 2;
    // a grey value fills red, green and blue, and fourth is 0 in every case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The width is the number of expected indices, so the single row is that many pixels long.
        const int32_t width = int32_t(c.indices.size());
        std::vector<uint8_t> indices(c.indices.size(), 0xEE);
        Table table;
        ASSERT_TRUE(buildColorTable(c.pixels.data(), width, 1, c.format, 0, indices.data(), width, table));
        EXPECT_EQ(indices, c.indices);
        EXPECT_EQ(flatten(table), c.table);
    }
}

TEST(ColorTable, RowsHonourPitchAndIndexRowLength)
{
    // Two rows of two grey pixels; the source rows are 3 bytes apart, the
    // index rows 4. An index row length below the width counts as the width.
    const uint8_t pixels[] = {5, 6, 99, 6, 8, 99};
    const struct {
        int32_t indexRowLength;
        std::vector<uint8_t> indices;
    } cases[] = {
        {4, {0, 1, 0xEE, 0xEE, 1, 2, 0xEE, 0xEE}},
        {1, {0, 1, 1, 2, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    // Colours 5, 6 and 8 give three entries; row 1 (6, 8) maps to 1, 2 and starts at index 4 with
    // a row length of 4, but at index 2 when the length 1 is raised to the width 2.
    for (const auto& c : cases) {
        std::vector<uint8_t> indices(8, 0xEE);
        Table table;
        ASSERT_TRUE(buildColorTable(pixels, 2, 2, SLMData::Grayscale8, 3, indices.data(), c.indexRowLength, table));
        EXPECT_EQ(indices, c.indices) << c.indexRowLength;
        EXPECT_EQ(table->count, 3);
    }
}

// An RGB24 image of `colors` distinct colours in rows of 16 pixels; row r
// holds colours 16r..16r+15, the last row padded with colour 0.
std::vector<uint8_t> rgbColours(int colors, int rows)
{
    // Colour i is stored as low byte, high byte, 1, so all colours differ and a padding pixel (0,
    // 0, 1) equals colour 0.
    std::vector<uint8_t> pixels(size_t(rows) * 16 * 3, 0);
    for (int i = 0; i < colors; ++i) {
        pixels[size_t(i) * 3] = uint8_t(i);
        pixels[size_t(i) * 3 + 1] = uint8_t(i >> 8);
        pixels[size_t(i) * 3 + 2] = 1;
    }
    for (int i = colors; i < rows * 16; ++i)
        pixels[size_t(i) * 3 + 2] = 1;  // colour 0
    return pixels;
}

TEST(ColorTable, AtMost256Colours)
{
    {
        const auto pixels = rgbColours(256, 16);
        std::vector<uint8_t> indices(256);
        Table table;
        // Exactly 256 colours fit: the pitch 48 is 16 pixels of 3 bytes, and the last pixel takes
        // index 255.
        ASSERT_TRUE(buildColorTable(pixels.data(), 16, 16, SLMData::RGB24, 48, indices.data(), 16, table));
        EXPECT_EQ(table->count, 256);
        EXPECT_EQ(indices[255], 255);
    }
    {
        // The 257th colour is the first pixel of row 16: that row is still
        // indexed to its end, the rows after it are not.
        const auto pixels = rgbColours(257, 18);
        std::vector<uint8_t> indices(18 * 16, 0xEE);
        Table table = SLMData::ColorTable::create(1);
        const Table before = table;
        // The build fails and leaves the caller's table pointer as it was.
        EXPECT_FALSE(buildColorTable(pixels.data(), 16, 18, SLMData::RGB24, 48, indices.data(), 16, table));
        EXPECT_EQ(table, before);
        EXPECT_EQ(indices[16 * 16], 0);  // index 256 in 8 bits
        EXPECT_EQ(indices[16 * 16 + 15], 0);
        EXPECT_EQ(indices[17 * 16], 0xEE);
    }
}

TEST(ColorTable, InvalidInput)
{
    const uint8_t pixels[4] = {};
    uint8_t indices[4];
    const struct {
        const char* name;
        const uint8_t* pixels;
        int32_t width, height, format;
        uint8_t* indices;
    } cases[] = {
        {"no pixels", nullptr, 2, 2, SLMData::Grayscale8, indices},
        {"no index image", pixels, 2, 2, SLMData::Grayscale8, nullptr},
        {"zero width", pixels, 0, 2, SLMData::Grayscale8, indices},
        {"zero height", pixels, 2, 0, SLMData::Grayscale8, indices},
        {"float", pixels, 1, 1, SLMData::GrayscaleFloat, indices},
        {"undefined", pixels, 1, 1, SLMData::Undefined, indices},
    };
    // Each case must fail and leave the table unset; float and undefined formats are rejected like
    // missing buffers or zero sizes.
    for (const auto& c : cases) {
        Table table;
        EXPECT_FALSE(buildColorTable(c.pixels, c.width, c.height, c.format, 0, c.indices, 2, table)) << c.name;
        EXPECT_EQ(table, nullptr) << c.name;
    }
}

} // namespace
