/*
 * Tests the pixel conversions by their results. wrapToGray8 takes a value's share of the wrap
 * times 256, truncates it and keeps the low 8 bits, for double and float inputs alike.
 * nearestFloat narrows a double to the nearest float. The convert functions walk rows a pitch of
 * bytes apart from an unaligned start.
 */
#include "loading/pixel_conversion.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Used both as values and as wraps, to check that non-finite inputs give a level rather than
// undefined conversions.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Each case scales value by 256 / wrap. For example, 0.5 with wrap 2 gives 64, and 300 with wrap
// 256 gives 300, whose low 8 bits are 44. A wrap of infinity scales by zero, so it gives 0.
TEST(PixelConversion, WrapsToTheLevelsOfTheShader)
{
    struct Case {
        double value;
        double wrap;
        uint8_t level;
    };
    const Case cases[] = {
        {0.5, 1.0, 128},
        {0.999, 1.0, 255},   // 255.744 truncated
        {1.0, 1.0, 0},       // one full wrap
        {1.25, 1.0, 64},
        {-0.25, 1.0, 192},   // -64 in its low 8 bits
        {-0.001, 1.0, 0},    // -0.256 truncates toward zero
        {0.5, 2.0, 64},      // scaled by 256 / wrap, not by 255
        {100.0, 256.0, 100}, // grey levels with a wrap of 256 stay as they are
        {255.9, 256.0, 255},
        {300.0, 256.0, 44},
        {0.5, 0.0, 128},     // no wrap counts as 1
        {0.5, -3.0, 128},
        {0.5, nan, 128},
        {1e300, 1.0, 0},
        {nan, 1.0, 0},
        {inf, 1.0, 0},
        {-inf, 1.0, 0},
        {0.5, inf, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrapToGray8(c.value, c.wrap), c.level) << c.value << " / " << c.wrap;
        // The float overload must give the same level for every case, though float(0.999) and the
        // other narrowed values are not exactly the doubles.
        EXPECT_EQ(wrapToGray8(float(c.value), float(c.wrap)), c.level) << "float " << c.value << " / " << c.wrap;
    }
    // 0.3f * 256 is 76.8, checked in single precision.
    EXPECT_EQ(wrapToGray8(0.3f, 1.0f), 76) << "76.8 truncated, in single precision";
}

TEST(PixelConversion, NearestFloat)
{
    EXPECT_EQ(nearestFloat(0.1), 0.1f);
    EXPECT_EQ(nearestFloat(-2.5), -2.5f);
    // Above 2^127 the float spacing is 2^104, so adding 2^102 stays under half a step and rounds
    // back to FLT_MAX.
    EXPECT_EQ(nearestFloat(double(FLT_MAX) + std::ldexp(1.0, 102)), FLT_MAX) << "rounds down to the largest float";
    EXPECT_EQ(nearestFloat(1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(nearestFloat(-1e300), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(nearestFloat(inf), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(nearestFloat(nan)));
}

// Three doubles fill 24 bytes, so a pitch of 25 leaves one pad byte per row. The +1 offset makes
// every double misaligned.
TEST(PixelConversion, RowsArePitchApartAndNeedNoAlignment)
{
    // 3 x 2 doubles, rows 25 bytes apart, starting at an odd address.
    const double values[2][3] = {{0.25, 0.5, 1e300}, {-0.25, 0.75, 0.1}};
    constexpr int32_t pitch = 25;
    // Filled with 0xEE so that a read of a pad byte would change the results.
    std::vector<uint8_t> bytes(1 + 2 * pitch, 0xEE);
    for (int y = 0; y < 2; ++y)
        std::memcpy(bytes.data() + 1 + y * pitch, values[y], sizeof(values[y]));

    std::vector<float> floats(6, -1.0f);
    convertDoubleToFloat(bytes.data() + 1, pitch, 3, 2, floats.data());
    // 1e300 is beyond float range and becomes infinity.
    EXPECT_EQ(floats, (std::vector<float>{0.25f, 0.5f, std::numeric_limits<float>::infinity(), -0.25f, 0.75f, 0.1f}));

    std::vector<uint8_t> levels(6, 0xEE);
    convertDoubleToGray8(bytes.data() + 1, pitch, 3, 2, 1.0, levels.data());
    // 0.1 * 256 = 25.6 truncates to 25, and 0.75 * 256 = 192 matches -0.25's wrapped 192.
    EXPECT_EQ(levels, (std::vector<uint8_t>{64, 128, 0, 192, 192, 25}));

    // The same through float pixels, rows 13 bytes apart.
    constexpr int32_t floatPitch = 13;
    std::vector<uint8_t> floatBytes(1 + 2 * floatPitch, 0xEE);
    for (int y = 0; y < 2; ++y)
        std::memcpy(floatBytes.data() + 1 + y * floatPitch, floats.data() + 3 * y, 3 * sizeof(float));
    std::vector<uint8_t> floatLevels(6, 0xEE);
    // The infinity from the first conversion goes in as data and gives level 0, as in the table
    // above.
    convertFloatToGray8(floatBytes.data() + 1, floatPitch, 3, 2, 1.0f, floatLevels.data());
    EXPECT_EQ(floatLevels, (std::vector<uint8_t>{64, 128, 0, 192, 192, 25}));
}

} // namespace
