// Repaints on the renderer's own materials, whose views the OpenGL layer
// does not run again where they would leave the offscreen image as it is:
// after a change, a repaint shows on the SLM screen what a drawing of
// everything from a fresh offscreen image shows; with nothing changed it
// leaves the SLM screen as it was.

#include "renderer_fixture.h"

#include "platform/desktop_capture.h"
#include "support/eventually.h"

#include <functional>

namespace {

using namespace std::chrono_literals;

class RendererRepaintTest : public RendererFixture {
protected:
    RendererRepaintTest() : RendererFixture(Materials::Own) {}

    // The SLM screen drawn from a fresh offscreen image, in which the layer
    // holds nothing it could leave out; the deferred mode is 32 again after.
    std::vector<uint8_t> drawnAfresh()
    {
        EXPECT_EQ(renderer->setDeferredMode(16), 16);
        EXPECT_EQ(renderer->setDeferredMode(32), 32);
        return repainted();
    }

    SLMDataRef grey(uint8_t seed, int32_t width = 40, int32_t height = 24, uint32_t flags = 0)
    {
        std::vector<uint8_t> pixels(size_t(width) * height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                pixels[size_t(y) * width + x] = uint8_t(seed + x * 5 + y * 3);
        SLMDataRef handle = fromMemory(pixels.data(), width, height, SLMData::Grayscale8, flags);
        EXPECT_EQ(handle->waitForState(SLMData::ReadyToRender, 10000ms), SLMData::NoError);
        return handle;
    }

    static size_t at(int32_t x, int32_t y) { return (size_t(y) * kWidth + size_t(x)) * 3; }
};

TEST_F(RendererRepaintTest, ARepaintAfterAChangeShowsTheNewPicture)
{
    NativeWindow previewParent;
    const struct {
        const char* what;
        std::function<void(SLMDataRef&)> change; // given the handle shown on canvas 0
    } cases[] = {
        {"a new handle", [&](SLMDataRef&) { ASSERT_EQ(show(grey(90)), SLMData::NoError); }},
        {"an update of the shown handle", [&](SLMDataRef& shown) { shown->setShowFlags(SLMData::FlipHorizontal); }},
        {"a colour matrix",
         [&](SLMDataRef&) {
             const float half[9] = {0.5f, 0, 0, 0.5f, 0, 0, 0.5f, 0, 0};
             ASSERT_TRUE(renderer->setColorMatrix(0, 0, half, 9));
         }},
        {"an overlay",
         [&](SLMDataRef&) {
             OverlayFunctionDesc overlay;
             overlay.id = 7;
             overlay.x = 100;
             overlay.y = 60;
             overlay.width = 200;
             overlay.height = 150;
             overlay.targetMask = OverlayFunctionDesc::TargetCanvases;
             ASSERT_TRUE(renderer->setOverlayFunction(overlay));
             ASSERT_TRUE(renderer->setOverlayFunctionData(7, grey(30, 64, 64), nullptr));
         }},
        {"a canvas that leaves part of the SLM without canvas",
         [&](SLMDataRef&) {
             const SLMCanvasInfo half{0, 0, 0, kWidth / 2, kHeight, 0};
             ASSERT_TRUE(renderer->setCanvases(&half, 1, true));
         }},
        {"the preview opened",
         [&](SLMDataRef&) {
             ASSERT_TRUE(createNativeWindow(previewParent, NativeRect{700, 400, kWidth, kHeight}, true, nullptr));
             ASSERT_TRUE(renderer->createPreviewWindow(previewParent.handle, 0, 0, kWidth, kHeight));
             renderer->setPreviewRect(0, 0, kWidth, kHeight);
         }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        const SLMCanvasInfo whole{0, 0, 0, kWidth, kHeight, 0};
        ASSERT_TRUE(renderer->setCanvases(&whole, 1, true));
        SLMDataRef shown = grey(10);
        ASSERT_EQ(show(shown), SLMData::NoError);
        const std::vector<uint8_t> before = repainted();
        each.change(shown);
        const std::vector<uint8_t> after = repainted();
        const std::vector<uint8_t> expected = drawnAfresh();
        EXPECT_EQ(firstDifference(after, expected), "");
        if (previewParent.handle) {
            // At scale 1 the preview shows the SLM image pixel for pixel.
            std::vector<uint8_t> preview(after.size());
            EXPECT_TRUE(eventually([&] {
                return captureDesktop(700, 400, kWidth, kHeight, false, preview.data()) && preview == after;
            })) << firstDifference(preview, after);
            EXPECT_TRUE(renderer->destroyPreviewWindow());
            destroyNativeWindow(previewParent);
        } else {
            EXPECT_NE(firstDifference(before, expected), "") << "the change shows";
        }
    }
}

TEST_F(RendererRepaintTest, ARepaintWithNothingChangedLeavesThePicture)
{
    ASSERT_EQ(show(grey(10)), SLMData::NoError);
    const std::vector<uint8_t> first = repainted();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(firstDifference(repainted(), first), "") << "repaint " << i;
    EXPECT_EQ(firstDifference(drawnAfresh(), first), "");
}

// Canvas 1 lies on canvas 0, which is drawn first: when only canvas 0's
// handle changes, canvas 1 is drawn again over it; when canvas 1 moves,
// canvas 0 is drawn again where canvas 1 was.
TEST_F(RendererRepaintTest, OverlappingCanvasesWhereOnlyOneChanges)
{
    const SLMCanvasInfo canvases[] = {{0, 0, 0, kWidth, kHeight, 0}, {1, 100, 75, 200, 150, 0}};
    ASSERT_TRUE(renderer->setCanvases(canvases, 2, true));
    ASSERT_EQ(show(grey(10, 40, 24, SLMData::PresentFitScreen)), SLMData::NoError);
    ASSERT_EQ(show(grey(200, 200, 150), 1), SLMData::NoError);
    const std::vector<uint8_t> before = repainted();
    ASSERT_EQ(show(grey(90, 40, 24, SLMData::PresentFitScreen)), SLMData::NoError);
    const std::vector<uint8_t> after = repainted();
    for (const auto& [x, y] : {std::pair{100, 75}, std::pair{199, 149}, std::pair{299, 224}})
        EXPECT_EQ(after[at(x, y)], before[at(x, y)]) << "canvas 1 at " << x << ", " << y;
    EXPECT_NE(after[at(10, 10)], before[at(10, 10)]) << "canvas 0 changed";
    EXPECT_EQ(firstDifference(after, drawnAfresh()), "");

    const SLMCanvasInfo moved{1, 0, 0, 200, 150, 0};
    ASSERT_TRUE(renderer->setCanvases(&moved, 1, false));
    const std::vector<uint8_t> afterMove = repainted();
    EXPECT_EQ(firstDifference(afterMove, drawnAfresh()), "");
}

} // namespace
