// Whether rectangles together cover an area: the test that lets a view go
// without its clear.

#include "canvas/sprite.h"

#include <gtest/gtest.h>

namespace {

// Parts may touch, overlap or reach past the area. A single missing column (x = 49) or row is
// enough to fail. With no parts, or only empty rectangles, the answer is false.
TEST(RectanglesCover, EveryPixelOfTheAreaMustLieInARectangle)
{
    const SpriteRect area{0, 0, 100, 50};
    const struct {
        const char* what;
        std::vector<SpriteRect> parts;
        bool covered;
    } cases[] = {
        {"one rectangle of the area's size", {{0, 0, 100, 50}}, true},
        {"one larger rectangle", {{-10, -10, 200, 100}}, true},
        {"two halves", {{0, 0, 50, 50}, {50, 0, 50, 50}}, true},
        {"overlapping parts", {{0, 0, 60, 30}, {40, 0, 60, 50}, {0, 20, 50, 30}}, true},
        {"a gap of one column", {{0, 0, 49, 50}, {50, 0, 50, 50}}, false},
        {"one row short", {{0, 0, 100, 49}}, false},
        {"a hole in the middle", {{0, 0, 100, 20}, {0, 30, 100, 20}, {0, 0, 40, 50}, {60, 0, 40, 50}}, false},
        {"nothing", {}, false},
        {"empty rectangles", {{0, 0, 0, 50}, {0, 0, 100, 0}}, false},
        {"beyond the 32-bit range", {{-2000000000, 0, 2100000000, 50}}, true},
    };
    for (const auto& each : cases)
        EXPECT_EQ(rectanglesCover(each.parts, area), each.covered) << each.what;
    // An area of zero width counts as covered even with no rectangles.
    EXPECT_TRUE(rectanglesCover({}, SpriteRect{5, 5, 0, 10})) << "an empty area";
}

} // namespace
