#include "preview/screenshot_mapping.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenshotMapping, FittedZoomedAndScrolled)
{
    const struct {
        QSize view;
        bool fit;
        float zoom;
        int scrollX, scrollY;
        QRect source, target;
    } cases[] = {
        // Fitted: the same aspect fills the view, another is centred.
        {{960, 540}, true, 1.0f, 0, 0, {0, 0, 1920, 1080}, {0, 0, 960, 540}},
        {{960, 600}, true, 1.0f, 0, 0, {0, 0, 1920, 1080}, {0, 30, 960, 540}},
        {{1000, 540}, true, 1.0f, 0, 0, {0, 0, 1920, 1080}, {20, 0, 960, 540}},
        // The fit ignores zoom and scroll.
        {{960, 600}, true, 2.0f, 50, 50, {0, 0, 1920, 1080}, {0, 30, 960, 540}},
        // Unfitted: the centre at the zoom, shifted by the scroll offsets.
        {{960, 540}, false, 1.0f, 0, 0, {480, 270, 960, 540}, {0, 0, 960, 540}},
        {{960, 540}, false, 2.0f, 0, 0, {720, 405, 480, 270}, {0, 0, 960, 540}},
        {{960, 540}, false, 2.0f, -101, 40, {770, 385, 480, 270}, {0, 0, 960, 540}},
        // A view larger than the capture centres it.
        {{2000, 1200}, false, 1.0f, 0, 0, {0, 0, 1920, 1080}, {40, 60, 1920, 1080}},
        {{2000, 1200}, false, 0.5f, 0, 0, {-960, -540, 3840, 2160}, {40, 60, 1920, 1080}},
    };
    for (const auto& c : cases) {
        const ScreenshotMapping m = mapScreenshot(QSize(1920, 1080), c.view, c.fit, c.zoom, c.scrollX, c.scrollY);
        EXPECT_EQ(m.source, c.source) << c.view.width() << "x" << c.view.height() << " zoom " << c.zoom;
        EXPECT_EQ(m.target, c.target) << c.view.width() << "x" << c.view.height() << " zoom " << c.zoom;
    }
}

} // namespace
