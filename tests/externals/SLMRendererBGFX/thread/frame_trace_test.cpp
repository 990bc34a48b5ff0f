// The points whose colours the frame trace writes: a test names them in
// PIXOLUNE_FRAME_TRACE_POINTS, and the list ends where no further point follows.

#include "thread/frame_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<uint32_t, uint32_t>>;

TEST(FrameTracePoints, ReadUntilNoFurtherPointFollows)
{
    struct Case {
        const char* text;
        Points points;
    };
    const Case cases[] = {
        {nullptr, {}},
        {"", {}},
        {"10,20 0,0", {{10, 20}, {0, 0}}},
        {"  3,4\t2147483647,5 ", {{3, 4}, {2147483647, 5}}},
        {"1,1 x 2,2", {{1, 1}}},
        {"10, 1900,10", {{10, 1900}}},
        {"1;1 2,2", {}},
        // A negative coordinate, or one beyond the int range, is no point:
        // not a large unsigned one that may lie inside the window.
        {"-4294967000,5 1,1", {}},
        {"1,1 -1,0 2,2", {{1, 1}}},
        {"1,1 5,-3 2,2", {{1, 1}}},
        {"2147483648,5 1,1", {}},
        {"1,1 5,4294967296", {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        EXPECT_EQ(frameTracePointsIn(c.text), c.points);
    }
}

} // namespace
