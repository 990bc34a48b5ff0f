// A layout that replaces a picture filling the SLM window by canvases that
// hold no handle and leave parts of the window to no canvas, some of them
// reaching past its edges: once a pass has drawn it, the SLM screen is black,
// as a fresh renderer shows it, with an offscreen image (which the copy
// materials' deferred pass puts on the screen whole) and without one (the
// canvases then draw straight into the back buffer). Neither image may keep
// what the earlier picture left where no canvas lies.

#include "renderer_fixture.h"

namespace {

using namespace std::chrono_literals;

class RendererLayoutTest : public RendererFixture {};

TEST_F(RendererLayoutTest, WhereNoHandleIsDrawnTheScreenIsBlack)
{
    const struct {
        const char* what;
        std::vector<SLMCanvasInfo> layout;
    } layouts[] = {
        {"a small canvas in a corner", {{1, 0, 0, 100, 100, 0}}},
        {"two canvases with a band between them, past the right and bottom edges",
         {{17, 140, 240, 400, 108, 0}, {3, 10, 54, 400, 96, 0}}},
        {"a canvas larger than the window, beyond its top left corner", {{2, -40, -30, 500, 200, 0}}},
        {"no canvas at all", {{0, 0, 0, 0, 0, SLMCanvasInfo::RemoveCanvas}}},
    };
    const std::vector<uint8_t> black(size_t(kWidth) * kHeight * 3, 0);
    const std::vector<uint8_t> grey(size_t(kWidth) * kHeight, 200);
    for (const int32_t mode : {32, 0})
        for (const auto& each : layouts) {
            SCOPED_TRACE(std::string(each.what) + ", deferred mode " + std::to_string(mode));
            startRenderer();
            ASSERT_EQ(renderer->setDeferredMode(mode), mode);
            ASSERT_EQ(show(fromMemory(grey.data(), kWidth, kHeight, SLMData::Grayscale8)), SLMData::NoError);
            ASSERT_NE(firstDifference(repainted(), black), "") << "the earlier picture shows";
            ASSERT_TRUE(renderer->setCanvases(each.layout.data(), int32_t(each.layout.size()), true));
            EXPECT_EQ(firstDifference(repainted(), black), "");
        }
}

} // namespace
