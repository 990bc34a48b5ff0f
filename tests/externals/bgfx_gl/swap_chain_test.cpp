// Swap chains: frame buffers that present into a child window, after the
// main window, from the layer's own connection.

#include "gl_test_support.h"
#include "support/eventually.h"

namespace {

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

uint32_t rgba(const Rgb& pixel)
{
    return uint32_t(pixel.r) << 24 | uint32_t(pixel.g) << 16 | uint32_t(pixel.b) << 8 | 0xFF;
}

class SwapChainTest : public GlTest {
protected:
    static constexpr int kChildX = 20, kChildY = 10, kChildWidth = 32, kChildHeight = 24;

    void SetUp() override
    {
        GlTest::SetUp();
        child = createWindow(window, kChildX, kChildY, kChildWidth, kChildHeight);
    }

    void clearBoth(bgfx::FrameBufferHandle swapChain)
    {
        bgfx::setViewClear(0, BGFX_CLEAR_COLOR, rgba(kBlue));
        bgfx::touch(0);
        bgfx::setViewFrameBuffer(18, swapChain);
        bgfx::setViewClear(18, BGFX_CLEAR_COLOR, rgba(kRed));
        bgfx::touch(18);
        bgfx::setViewRect(19, 4, 2, 8, 6);
        bgfx::setViewFrameBuffer(19, swapChain);
        bgfx::setViewClear(19, BGFX_CLEAR_COLOR, rgba(kGreen));
        bgfx::touch(19);
    }

    Window child = 0;
};

TEST_F(SwapChainTest, DrawsOfItsViewsAppearInTheChildWindow)
{
    ASSERT_TRUE(bgfx::getCaps()->supported & BGFX_CAPS_SWAP_CHAIN);
    const bgfx::FrameBufferHandle swapChain =
        bgfx::createFrameBuffer(reinterpret_cast<void*>(child), kChildWidth, kChildHeight);
    ASSERT_TRUE(bgfx::isValid(swapChain));
    EXPECT_FALSE(bgfx::isValid(bgfx::getTexture(swapChain)));
    clearBoth(swapChain);
    bgfx::frame();
    std::vector<Rgb> expected;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int cx = x - kChildX, cy = y - kChildY;
            const bool inChild = cx >= 0 && cx < kChildWidth && cy >= 0 && cy < kChildHeight;
            const bool inRect = cx >= 4 && cx < 12 && cy >= 2 && cy < 8;
            expected.push_back(inRect ? kGreen : inChild ? kRed : kBlue);
        }
    EXPECT_TRUE(eventually([&] { return grabWindow() == expected; }));
    bgfx::destroy(swapChain);
    bgfx::frame();
}

// A window resized: its swap chain of the new size is made before the old
// one goes, and both frames, before and after the old one has gone, draw
// into the window.
TEST_F(SwapChainTest, ANewSizeTakesOverTheWindow)
{
    const bgfx::FrameBufferHandle old =
        bgfx::createFrameBuffer(reinterpret_cast<void*>(child), kChildWidth, kChildHeight);
    ASSERT_TRUE(bgfx::isValid(old));
    clearBoth(old);
    bgfx::frame();
    constexpr int wider = kChildWidth + 8, higher = kChildHeight + 6;
    XResizeWindow(display, child, wider, higher);
    XSync(display, False);
    const bgfx::FrameBufferHandle resized = bgfx::createFrameBuffer(reinterpret_cast<void*>(child), wider, higher);
    ASSERT_TRUE(bgfx::isValid(resized));
    bgfx::destroy(old);
    for (const Rgb& colour : {kGreen, kRed}) {
        bgfx::setViewFrameBuffer(18, resized);
        bgfx::setViewClear(18, BGFX_CLEAR_COLOR, rgba(colour));
        bgfx::touch(18);
        bgfx::frame();
        EXPECT_TRUE(eventually([&] {
            return windowPixel(kChildX + wider - 1, kChildY + higher - 1) == colour &&
                   windowPixel(kChildX, kChildY) == colour;
        }));
    }
    bgfx::destroy(resized);
    bgfx::frame();
}

// The renderer drops a swap chain before its window goes; when a window
// goes first, its views are skipped and everything else draws on.
TEST_F(SwapChainTest, WindowGoneBeforeItsSwapChainBreaksNothing)
{
    const bgfx::FrameBufferHandle swapChain =
        bgfx::createFrameBuffer(reinterpret_cast<void*>(child), kChildWidth, kChildHeight);
    ASSERT_TRUE(bgfx::isValid(swapChain));
    XDestroyWindow(display, child);
    XSync(display, False);
    clearBoth(swapChain);
    bgfx::frame();
    EXPECT_EQ(windowPixel(kChildX + 1, kChildY + 1), kBlue);
    bgfx::destroy(swapChain);
    bgfx::frame();
}

TEST_F(SwapChainTest, WindowThatDoesNotExistIsRefused)
{
    XDestroyWindow(display, child);
    XSync(display, False);
    EXPECT_FALSE(bgfx::isValid(bgfx::createFrameBuffer(reinterpret_cast<void*>(child), 8, 8)));
    EXPECT_FALSE(bgfx::isValid(bgfx::createFrameBuffer(nullptr, 8, 8)));
}

} // namespace
